/*
 * Loads and saves markup trees. Parsing by name resolves the path, reads the file into a stream
 * and joins the stream overload, where QZMLParser fills a new document; saving sends the text from
 * QZMLEmitter to the resource manager.
 */
#include <framework/qzml/qzmldocument.h>

#include <sstream>

#include <framework/core/resourcemanager.h>
#include <framework/qzml/qzmlemitter.h>
#include <framework/qzml/qzmlparser.h>

QZMLDocumentPtr QZMLDocument::create()
{
    QZMLDocumentPtr document(new QZMLDocument);
    document->setTag("doc");
    return document;
}

QZMLDocumentPtr QZMLDocument::parse(const std::string& fileName)
{
    const std::string path = g_resources.resolvePath(fileName);
    std::stringstream in;
    g_resources.readFileStream(path, in);
    return parse(in, path);
}

QZMLDocumentPtr QZMLDocument::parse(std::istream& in, const std::string& source)
{
    QZMLDocumentPtr document(new QZMLDocument);
    document->setSource(source);
    QZMLParser parser(document, in);
    parser.parse();
    return document;
}

std::string QZMLDocument::emit() const
{
    // Depth -1 skips the document's own line, so an empty document gives a lone line feed.
    return QZMLEmitter::emitNode(*this, -1) + "\n";
}

bool QZMLDocument::save(const std::string& fileName)
{
    setSource(fileName);
    return g_resources.writeFileContents(fileName, emit());
}
