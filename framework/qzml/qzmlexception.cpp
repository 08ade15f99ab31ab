/*
 * Builds the one-line text of a markup error from a fixed prefix, optional place details and the
 * error text, so a null node or document only shortens the message.
 */
#include <framework/qzml/qzmlexception.h>

#include <framework/qzml/qzmldocument.h>

// No line argument is needed: for parsed nodes the source already ends in a colon and the node's
// line.
QZMLException::QZMLException(const QZMLNode* node, const std::string& error)
{
    m_message = "QZML error";
    if(node && !node->source().empty())
        m_message += " in '" + node->source() + "'";
    m_message += ": " + error;
}

QZMLException::QZMLException(const QZMLDocument* document, const std::string& error, int line)
{
    m_message = "QZML error";
    // The line number only makes sense together with the source it refers to.
    if(document && !document->source().empty()) {
        m_message += " in '" + document->source() + "'";
        if(line >= 0)
            m_message += " at line " + std::to_string(line);
    }
    m_message += ": " + error;
}
