#include <framework/qzml/qzmlparser.h>

#include <boost/tokenizer.hpp>

#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlexception.h>
#include <framework/stdext/string.h>

namespace {

const char* const kInvalidDepth = "invalid indentation depth, are you indenting correctly?";

bool isBlockMarker(const std::string& text)
{
    return text == "|" || text == "|-" || text == "|+";
}

} // namespace

QZMLParser::QZMLParser(const QZMLDocumentPtr& document, std::istream& in)
    : m_document(document), m_currentParent(document), m_in(in)
{}

void QZMLParser::parse()
{
    if(!m_in.good())
        throw QZMLException(m_document, "cannot read from input stream", -1);

    // The last line is parsed too; a line feed at the very end yields one last empty line.
    do {
        parseLine(getNextLine());
    } while(m_in.good());
}

std::string QZMLParser::getNextLine()
{
    ++m_currentLine;
    std::string line;
    std::getline(m_in, line);
    return line;
}

int QZMLParser::getLineDepth(const std::string& line, bool multilining)
{
    const std::size_t spaces = line.find_first_not_of(' ');
    const std::size_t count = spaces == std::string::npos ? line.size() : spaces;
    const int depth = static_cast<int>(count / 2);

    // Lines of a block deeper than its node are text: any indentation goes.
    if(multilining && depth > m_currentDepth)
        return depth;

    if(count < line.size() && line[count] == '\t')
        throw QZMLException(m_document, "indentation with tabs are not allowed", m_currentLine);
    if(count % 2 != 0)
        throw QZMLException(m_document, "must indent every 2 spaces", m_currentLine);
    return depth;
}

void QZMLParser::parseLine(std::string line)
{
    const int depth = getLineDepth(line);

    stdext::trim(line);
    if(line.empty() || line.starts_with("//"))
        return;

    if(depth == m_currentDepth + 1) {
        // A first node line indented one level has no node above it to belong to.
        if(!m_previousNode)
            throw QZMLException(m_document, kInvalidDepth, m_currentLine);
        m_currentParent = m_previousNode;
    } else if(depth < m_currentDepth) {
        for(int i = 0; i < m_currentDepth - depth; ++i) {
            auto it = m_parentMap.find(m_currentParent);
            if(it == m_parentMap.end())
                throw QZMLException(m_document, kInvalidDepth, m_currentLine);
            m_currentParent = it->second;
        }
    } else if(depth > m_currentDepth + 1) {
        throw QZMLException(m_document, kInvalidDepth, m_currentLine);
    }

    m_currentDepth = depth;
    parseNode(line);
}

void QZMLParser::parseNode(const std::string& line)
{
    const int nodeLine = m_currentLine;
    const std::size_t colon = line.find(':');

    std::string tag;
    std::string value;
    if(line.front() == '-') {
        value = line.substr(1);
    } else if(colon != std::string::npos) {
        tag = line.substr(0, colon);
        value = line.substr(colon + 1);
    } else {
        tag = line;
    }
    stdext::trim(tag);
    stdext::trim(value);

    if(isBlockMarker(value))
        value = readBlock(value);

    QZMLNodePtr node = QZMLNode::create(tag);
    node->setUnique(colon != std::string::npos);
    node->setSource(m_document->source() + ":" + std::to_string(nodeLine));

    // The block's text goes through these checks as well.
    if(value == "~")
        node->setNull(true);
    else if(value.size() >= 2 && value.front() == '[' && value.back() == ']')
        parseInlineList(node, value.substr(1, value.size() - 2), nodeLine);
    else
        node->setValue(value);

    m_currentParent->addChild(node);
    m_parentMap[node] = m_currentParent;
    m_previousNode = node;
}

std::string QZMLParser::readBlock(const std::string& marker)
{
    std::string block;
    const std::size_t indentation = static_cast<std::size_t>(m_currentDepth + 1) * 2;
    while(true) {
        const std::istream::pos_type start = m_in.tellg();
        std::string line = getNextLine();
        if(getLineDepth(line, true) > m_currentDepth) {
            block.append(line, indentation, std::string::npos);
        } else {
            stdext::trim(line);
            if(!line.empty()) {
                // The first shallower line with content is the next node line: read it again.
                m_in.seekg(start);
                --m_currentLine;
                break;
            }
        }
        block += '\n';
        if(!m_in.good())
            break;
    }

    if(marker != "|+") {
        while(!block.empty() && block.back() == '\n')
            block.pop_back();
        if(marker == "|")
            block += '\n';
    }
    return block;
}

void QZMLParser::parseInlineList(const QZMLNodePtr& node, const std::string& text, int line)
{
    // Backslash escapes \n, \", \, and \\; double quotes group; commas separate.
    using Tokenizer = boost::tokenizer<boost::escaped_list_separator<char>>;
    try {
        Tokenizer tokens(text);
        for(std::string item : tokens) {
            stdext::trim(item);
            node->appendValue(item);
        }
    } catch(const boost::escaped_list_error& e) {
        // A bad escape is a markup error like any other, with the place it was found.
        throw QZMLException(m_document, e.what(), line);
    }
}
