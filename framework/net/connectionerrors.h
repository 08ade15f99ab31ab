#pragma once

#include <string>

#include <boost/system/error_code.hpp>

/// The category of the failures a connection finds by itself, beside those the system reports.
class ConnectionErrors : public boost::system::error_category
{
public:
    // Far from the system's numbers, which scripts see as they are.
    static constexpr int kUnsentLimit = 42849;

    const char* name() const noexcept override;
    std::string message(int value) const override;

    static const ConnectionErrors& instance();
    /// The peer stopped taking what it is sent, and the unsent bytes passed their bound.
    static boost::system::error_code unsentLimit();
};
