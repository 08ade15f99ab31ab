#pragma once

#include <istream>
#include <string>
#include <unordered_map>

#include <framework/qzml/qzmldeclarations.h>

/// Reads one text stream into one document, line by line in one pass.
class QZMLParser
{
public:
    QZMLParser(const QZMLDocumentPtr& document, std::istream& in);

    /// Reads the stream to its end; throws QZMLException on the first error.
    void parse();

private:
    std::string getNextLine();
    int getLineDepth(const std::string& line, bool multilining = false);
    void parseLine(std::string line);
    void parseNode(const std::string& line);
    std::string readBlock(const std::string& marker);
    void parseInlineList(const QZMLNodePtr& node, const std::string& text, int line);

    int m_currentDepth = 0;
    int m_currentLine = 0;
    QZMLDocumentPtr m_document;
    QZMLNodePtr m_currentParent;
    // Every node created, with the node it was added to: going back up never walks the tree.
    std::unordered_map<QZMLNodePtr, QZMLNodePtr> m_parentMap;
    QZMLNodePtr m_previousNode;
    std::istream& m_in;
};
