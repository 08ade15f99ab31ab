#pragma once

#include <string>

#include <tinyxml.h>

/// How deep the elements of an XML text nest and how many attributes one element holds, as
/// TinyXML would parse the text, found by one linear scan before TinyXML sees it. TinyXML parses
/// one nesting level per call frame and checks each attribute against those before it, so both
/// are bounded before parsing.
///
/// The scan splits the text into tags, quoted values, comments and text where TinyXML does,
/// stepping over a multi-byte character as TinyXML's reader does in UTF-8 mode: a lead byte
/// swallows the bytes after it, quotes and '<' included. Where the two could differ the scan
/// counts more, never less.
class XmlShape
{
public:
    /// The encoding TinyXML is to read the text in: UTF-8 with a byte-order mark, or when the
    /// first declaration before any element names no encoding or UTF-8; else byte by byte. Given
    /// to TinyXML explicitly, so that it reads the text as the scan did.
    static TiXmlEncoding encodingOf(const std::string& text);

    static XmlShape measure(const std::string& text, TiXmlEncoding encoding);

    /// The deepest nesting of elements still open; one not closed counts as open.
    int depth = 0;
    /// The most attributes on one element tag.
    int attributes = 0;
};
