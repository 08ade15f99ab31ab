#pragma once

#include <string>

#include <boost/system/error_code.hpp>

/// The category of every TLS failure of a secure connection: one code, one text, so that a
/// failed secure connection never looks like an ordinary network error.
class SecureTransportErrors : public boost::system::error_category
{
public:
    static constexpr int kTlsFailure = 42848;

    const char* name() const noexcept override;
    std::string message(int value) const override;

    static const SecureTransportErrors& instance();
    /// The one code the program makes in this category.
    static boost::system::error_code tlsFailure();
};
