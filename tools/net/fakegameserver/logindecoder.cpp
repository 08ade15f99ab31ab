/*
 * Turns a client's login message into one readable log line and hands back the XTEA key it
 * carries. decodeLogin reads the plain head, decrypts the remaining block when the session
 * encrypts logins, and decodeBlock reads that block; the session's features decide which fields
 * are expected. The line grows field by field, so a message that ends early still shows what was
 * read before it.
 */
#include <tools/net/fakegameserver/logindecoder.h>

#include <algorithm>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs {

namespace {

constexpr int kAccountNameAsText = 2;
constexpr int kLoginChallenge = 3;
constexpr int kLoginZeroByte = 62;
constexpr int kEncryptedLogin = 63;
constexpr int kClientVersionInLogin = 64;
constexpr int kRevisionInLogin = 65;
constexpr int kAuthenticatorToken = 67;
constexpr int kSessionKeyLogin = 69;

class LoginLine
{
public:
    // Numbers go bare and texts in quotes, so the two account forms can be told apart: account=123
    // or account="123".
    void add(const std::string& name, uint32_t value) { m_text += " " + name + "=" + std::to_string(value); }
    void add(const std::string& name, const std::string& value) { m_text += " " + name + "=\"" + value + "\""; }
    void raw(const std::string& text) { m_text += " " + text; }
    const std::string& str() const { return m_text; }

private:
    std::string m_text = "10 login";
};

void decodeBlock(ByteReader& in, const SessionConfig& config, LoginLine& line, DecodedLogin& login)
{
    line.add("first", in.u8());
    if(config.has(kEncryptedLogin)) {
        XteaKey key{};
        for(uint32_t& word : key)
            word = in.u32();
        // Stored only once all its words are read: a block cut inside the key yields none, while
        // one cut later still yields it.
        login.key = key;
        line.add("keyEnd", in.u8());
    }
    if(config.has(kSessionKeyLogin)) {
        line.add("sessionKey", in.str());
        line.add("character", in.str());
    } else {
        if(config.has(kAccountNameAsText))
            line.add("account", in.str());
        else
            line.add("account", in.u32());
        line.add("character", in.str());
        line.add("password", in.str());
        if(config.has(kAuthenticatorToken))
            line.add("token", in.str());
    }
    if(config.has(kLoginChallenge)) {
        line.add("timestamp", in.u32());
        line.add("random", in.u8());
    }
    // Extended data, when present, is a text of at least one byte; the fill starts with zeros.
    const std::string rest = in.take(in.left());
    ByteReader tail(rest);
    // The bytes 03 00 61 62 63 00 00 give extended="abc" and fill=2, while 00 00 00 gives only
    // fill=3. A length that runs past the end throws ShortRead.
    if(rest.size() >= 2 && (rest[0] != 0 || rest[1] != 0))
        line.add("extended", tail.str());
    const std::string fill = tail.take(tail.left());
    // An empty fill passes as well and is logged as fill=0.
    if(std::all_of(fill.begin(), fill.end(), [](char c) { return c == 0; }))
        line.add("fill", static_cast<uint32_t>(fill.size()));
    else
        line.raw("fill=bad");
}

} // namespace

DecodedLogin decodeLogin(const std::string& body, const SessionConfig& config)
{
    DecodedLogin login;
    LoginLine line;
    try {
        ByteReader in(body);
        // The opcode is skipped because the line already starts with it.
        in.u8();
        line.add("os", in.u16());
        line.add("protocol", in.u16());
        if(config.has(kClientVersionInLogin))
            line.add("client", in.u32());
        if(config.has(kRevisionInLogin))
            line.add("revision", in.u16());
        if(config.has(kLoginZeroByte))
            line.add("zero", in.u8());
        std::string block = in.take(in.left());
        // Logged before decryption, so this is the size on the wire.
        line.add("block", static_cast<uint32_t>(block.size()));
        if(config.has(kEncryptedLogin)) {
            RawRsa rsa;
            std::optional<std::string> plain;
            if(rsa.setKey(config.rsaN, config.rsaD))
                plain = rsa.decrypt(block);
            // Without the plain text no field can be read, so the line ends here and the key stays
            // empty.
            if(!plain) {
                line.raw("rsa=bad");
                login.line = line.str();
                return login;
            }
            block = *plain;
        }
        ByteReader blockIn(block);
        decodeBlock(blockIn, config, line, login);
    } catch(const ShortRead&) {
        line.raw("cut short");
    }
    login.line = line.str();
    return login;
}

} // namespace fgs
