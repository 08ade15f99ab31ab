// Windows' socket error codes reach scripts with Windows' own texts, also where the system's
// message tables lack them (under Wine).
#include <string>
#include <utility>

#include <boost/asio/error.hpp>

#include <framework/net/errortext.h>
#include <framework/net/securetransporterrors.h>
#include <tests/net/netfixture.h>

using boost::system::error_code;

namespace {

// The pieces join into one line, so each but the last must end in its space.
const char* const kTimedOut = "A connection attempt failed because the connected party did not properly respond after "
                              "a period of time, or established connection failed because connected host has failed "
                              "to respond.";
const char* const kRefused = "No connection could be made because the target machine actively refused it.";

} // namespace

TEST(ErrorText, SocketErrorsHaveWindowsOwnText)
{
    // The expected texts of the system and eof rows are asked from the library at run time, so
    // they hold whatever the system's language.
    const std::pair<error_code, std::string> cases[] = {
        {boost::asio::error::timed_out, kTimedOut},
        {boost::asio::error::connection_refused, kRefused},
        {boost::asio::error::connection_reset, "An existing connection was forcibly closed by the remote host."},
        {boost::asio::error::host_not_found, "No such host is known."},
        // Not a socket error code: the library's text.
        {error_code(2, boost::system::system_category()), error_code(2, boost::system::system_category()).message()},
        // Other categories keep their own text.
        {boost::asio::error::eof, error_code(boost::asio::error::eof).message()},
        {SecureTransportErrors::tlsFailure(), SecureTransportErrors::instance().message(0)},
    };
    for(const auto& [error, text] : cases)
        EXPECT_EQ(net::errorText(error), text) << error.value();
}

class NetLuaErrorText : public NetLuaTest
{};

TEST_F(NetLuaErrorText, AScriptSeesWindowsTextForARefusedConnect)
{
    // The connect is refused because nothing listens on the free port. The handler is in place
    // before connect and leaves its arguments in the global err, which is nil until then.
    run("h = ProtocolHttp.create()\n"
        "h.onError = function(self, message, value) err = {message = message, value = value} end\n"
        "h:connect('127.0.0.1', " +
        std::to_string(nettest::freePort()) + ")");
    // An assertion, since the lines below would index nil if no error had arrived.
    ASSERT_TRUE(nettest::pumpUntil([&] { return evalTrue("err ~= nil"); }));
    // 10061 is Winsock's WSAECONNREFUSED.
    EXPECT_EQ(eval("err.value"), "10061");
    EXPECT_EQ(eval("err.message"), kRefused);
    // Drops the script's reference and collects at once, so the object does not wait for a later
    // collection.
    run("h = nil collectgarbage()");
}
