#pragma once

#include <optional>
#include <string>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/wirecodec.h>

namespace fgs {

// The login message as the server read it.
struct DecodedLogin
{
    // "10 login" and the fields as name=value, in wire order, e.g. "os=94 protocol=1000
    // account="a" ... fill=97"; "fill=bad" when a byte of the fill is not zero, "cut short"
    // when a field is missing.
    std::string line;
    // With the encrypted login: the XTEA key the client chose.
    std::optional<XteaKey> key;
};

// Decodes a login message (opcode byte included) with the session's features.
DecodedLogin decodeLogin(const std::string& body, const SessionConfig& config);

} // namespace fgs
