/*
 * Generates an RSA key through OpenSSL's EVP interface and hands out its numbers as decimal text,
 * so that no library object outlives the call.
 */
#pragma once

#include <memory>
#include <string>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace nettest {

/// A 1024-bit RSA key made at test time, as the decimal numbers the crypt module takes.
struct RsaTestKey
{
    std::string n, e, d, p, q;

    static RsaTestKey generate()
    {
        RsaTestKey key;
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_RSA_gen(1024), EVP_PKEY_free);
        // A failed generation gives a key whose strings are all empty.
        if(!pkey)
            return key;
        auto decimal = [&](const char* name) {
            // Starting from null makes the library allocate the number, which the lambda then has
            // to free.
            BIGNUM* bn = nullptr;
            std::string text;
            if(EVP_PKEY_get_bn_param(pkey.get(), name, &bn) == 1) {
                char* dec = BN_bn2dec(bn);
                text = dec;
                OPENSSL_free(dec);
            }
            BN_free(bn);
            return text;
        };
        key.n = decimal(OSSL_PKEY_PARAM_RSA_N);
        key.e = decimal(OSSL_PKEY_PARAM_RSA_E);
        key.d = decimal(OSSL_PKEY_PARAM_RSA_D);
        key.p = decimal(OSSL_PKEY_PARAM_RSA_FACTOR1);
        key.q = decimal(OSSL_PKEY_PARAM_RSA_FACTOR2);
        return key;
    }
};

} // namespace nettest
