#include <client/map/xmlshape.h>

#include <algorithm>
#include <cstring>

namespace {

// TinyXML's rules for names and white space, in the C locale.
bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameStart(unsigned char c)
{
    return c >= 127 || c == '_' || isLetter(c);
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool isWhiteSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where an unquoted attribute value ends, or TinyXML refuses it.
bool isValueEnd(unsigned char c)
{
    return c == '/' || c == '>' || c == '"' || c == '\'';
}

// The bytes TinyXML's reader takes at once for a character starting with `lead` in UTF-8 mode,
// whatever follows it.
size_t utf8Length(unsigned char lead)
{
    if(lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if(lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if(lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

bool startsWith(const std::string& text, size_t pos, const char* what, bool ignoreCase = false)
{
    for(size_t i = 0; what[i]; ++i, ++pos) {
        if(pos >= text.size())
            return false;
        const auto c = static_cast<unsigned char>(text[pos]);
        const auto w = static_cast<unsigned char>(what[i]);
        if(c != w && !(ignoreCase && isLetter(c) && (c | 0x20) == (w | 0x20)))
            return false;
    }
    return true;
}

// Walks a text as TinyXML's parser would, node by node. A NUL ends TinyXML's parse wherever it
// lands on one, so the walk treats it as any other byte: what follows can only count more.
class Scanner
{
public:
    Scanner(const std::string& text, bool utf8) : m_text(text), m_utf8(utf8) {}

    XmlShape measure()
    {
        size_t pos = 0;
        while(pos < m_text.size())
            pos = at(pos) == '<' ? skipNode(pos) : skipText(pos);
        return m_shape;
    }

    // The encoding named by a declaration among the nodes before the first element; with none
    // TinyXML keeps reading byte by byte.
    TiXmlEncoding declaredEncoding()
    {
        size_t pos = skipWhiteSpace(0);
        while(at(pos) == '<' && !isNameStart(at(pos + 1))) {
            if(startsWith(m_text, pos, "<?xml", true)) {
                std::string name;
                skipDeclaration(pos, &name);
                const bool utf8 =
                    name.empty() || startsWith(name, 0, "utf-8", true) || startsWith(name, 0, "utf8", true);
                return utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
            }
            pos = skipWhiteSpace(skipNode(pos));
        }
        return TIXML_ENCODING_LEGACY;
    }

private:
    unsigned char at(size_t pos) const { return pos < m_text.size() ? static_cast<unsigned char>(m_text[pos]) : 0; }

    size_t skipPast(size_t pos, const char* what) const
    {
        const size_t found = m_text.find(what, pos);
        return found == std::string::npos ? m_text.size() : found + std::strlen(what);
    }

    size_t skipCharacter(size_t pos) const { return pos + (m_utf8 ? utf8Length(at(pos)) : 1); }

    // In UTF-8 mode TinyXML skips byte-order marks (and two non-characters) as white space.
    size_t skipWhiteSpace(size_t pos) const
    {
        while(pos < m_text.size()) {
            if(m_utf8 && at(pos) == 0xEF &&
               ((at(pos + 1) == 0xBB && at(pos + 2) == 0xBF) ||
                (at(pos + 1) == 0xBF && (at(pos + 2) & 0xFE) == 0xBE))) {
                pos += 3;
            } else if(isWhiteSpace(at(pos))) {
                ++pos;
            } else {
                break;
            }
        }
        return pos;
    }

    // From just after an opening quote to its closing one, or the end of the text.
    size_t closingQuote(size_t pos, unsigned char quote) const
    {
        while(pos < m_text.size() && at(pos) != quote)
            pos = skipCharacter(pos);
        return std::min(pos, m_text.size());
    }

    size_t skipText(size_t pos) const
    {
        while(pos < m_text.size() && at(pos) != '<')
            pos = skipCharacter(pos);
        return std::min(pos, m_text.size());
    }

    // One node from its '<', in the order TinyXML tells them apart.
    size_t skipNode(size_t pos)
    {
        if(startsWith(m_text, pos, "<?xml", true))
            return skipDeclaration(pos, nullptr);
        if(startsWith(m_text, pos, "<!--"))
            return skipPast(pos + 4, "-->");
        if(startsWith(m_text, pos, "<![CDATA["))
            return skipPast(pos + 9, "]]>");
        if(startsWith(m_text, pos, "</")) {
            m_open = std::max(m_open - 1, 0);
            return skipPast(pos, ">");
        }
        if(isNameStart(at(pos + 1)))
            return skipElementTag(pos);
        // Anything else TinyXML keeps as an unknown node up to the next '>', quotes or not.
        return skipPast(pos, ">");
    }

    // An element's tag; each '=' outside a quoted value counts as an attribute (an unquoted
    // value holding '=' counts more than TinyXML reads). A tag the text ends in stays open.
    size_t skipElementTag(size_t pos)
    {
        int attributes = 0;
        size_t i = pos + 1;
        while(i < m_text.size() && at(i) != '>') {
            const unsigned char c = at(i);
            if(c == '"' || c == '\'') {
                i = std::min(closingQuote(i + 1, c) + 1, m_text.size());
                continue;
            }
            if(c == '=')
                ++attributes;
            ++i;
        }
        m_shape.attributes = std::max(m_shape.attributes, attributes);
        if(i >= m_text.size() || at(i - 1) != '/')
            m_shape.depth = std::max(m_shape.depth, ++m_open);
        return std::min(i + 1, m_text.size());
    }

    // A declaration: TinyXML reads its version, encoding and standalone attributes, quoted values
    // holding '>' included, and steps over anything else up to white space or '>'.
    size_t skipDeclaration(size_t pos, std::string* encoding) const
    {
        size_t i = pos + 5;
        while(i < m_text.size() && at(i) != '>') {
            i = skipWhiteSpace(i);
            if(startsWith(m_text, i, "version", true) || startsWith(m_text, i, "standalone", true)) {
                i = skipAttribute(i, nullptr);
            } else if(startsWith(m_text, i, "encoding", true)) {
                i = skipAttribute(i, encoding);
            } else {
                while(i < m_text.size() && at(i) != '>' && !isWhiteSpace(at(i)))
                    ++i;
            }
        }
        return std::min(i + 1, m_text.size());
    }

    // Name, '=' and value; where TinyXML would stop with an error the walk goes on from there.
    size_t skipAttribute(size_t pos, std::string* value) const
    {
        size_t i = pos;
        while(i < m_text.size() && isNameChar(at(i)))
            ++i;
        i = skipWhiteSpace(i);
        if(at(i) != '=')
            return i;
        i = skipWhiteSpace(i + 1);
        const unsigned char quote = at(i);
        size_t start = i;
        if(quote == '"' || quote == '\'') {
            start = i + 1;
            i = closingQuote(start, quote);
            if(value)
                *value = m_text.substr(start, i - start);
            return std::min(i + 1, m_text.size());
        }
        while(i < m_text.size() && !isWhiteSpace(at(i)) && !isValueEnd(at(i)))
            ++i;
        if(value)
            *value = m_text.substr(start, i - start);
        return i;
    }

    const std::string& m_text;
    const bool m_utf8;
    int m_open = 0;
    XmlShape m_shape;
};

} // namespace

TiXmlEncoding XmlShape::encodingOf(const std::string& text)
{
    if(startsWith(text, 0, "\xEF\xBB\xBF"))
        return TIXML_ENCODING_UTF8;
    // Until the encoding is known TinyXML reads byte by byte.
    return Scanner(text, false).declaredEncoding();
}

XmlShape XmlShape::measure(const std::string& text, TiXmlEncoding encoding)
{
    return Scanner(text, encoding == TIXML_ENCODING_UTF8).measure();
}
