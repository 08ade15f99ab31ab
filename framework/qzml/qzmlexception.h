#pragma once

#include <string>

#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/exception.h>

/// The error of every markup failure. The message names the node's or document's source
/// and, for parser errors, the line.
class QZMLException : public stdext::exception
{
public:
    /// An error about a node: lookups and typed reads.
    QZMLException(const QZMLNode* node, const std::string& error);
    QZMLException(const QZMLNodePtr& node, const std::string& error) : QZMLException(node.get(), error) {}

    /// An error about a document: the parser's errors. A line of -1 means there is none.
    QZMLException(const QZMLDocument* document, const std::string& error, int line);
    QZMLException(const QZMLDocumentPtr& document, const std::string& error, int line)
        : QZMLException(document.get(), error, line)
    {}
};
