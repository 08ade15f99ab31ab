#pragma once

#include <istream>
#include <string>

#include <framework/qzml/qzmlnode.h>

/// The root of a markup tree: its children are the top-level nodes of a file. Its own tag is
/// never written out.
class QZMLDocument : public QZMLNode
{
public:
    /// An empty document tagged "doc".
    static QZMLDocumentPtr create();
    /// Reads a whole file through the resource manager; its resolved path is the source.
    static QZMLDocumentPtr parse(const std::string& fileName);
    /// Reads the whole stream; the nodes' sources are the source name, a colon and their line.
    static QZMLDocumentPtr parse(std::istream& in, const std::string& source);

    /// The children in the canonical form, followed by one line feed.
    std::string emit() const override;
    /// Writes emit() through the resource manager. The source becomes the file name either
    /// way; false, with the reason logged, when the file cannot be written.
    bool save(const std::string& fileName);

protected:
    QZMLDocument() = default;
};
