/*
 * Returns the error's own message, with no code treated specially.
 */
#include <framework/net/errortext.h>

std::string net::errorText(const boost::system::error_code& error)
{
    return error.message();
}
