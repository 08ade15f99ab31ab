#pragma once

#include <string>

#include <boost/system/error_code.hpp>

namespace net {

/// The text scripts see for a network error: the error's own message, except that Windows'
/// socket error codes always get the text Windows gives them.
std::string errorText(const boost::system::error_code& error);

} // namespace net
