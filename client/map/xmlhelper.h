#pragma once

#include <string>

#include <tinyxml.h>

#include <framework/stdext/types.h>

/// Reading and writing the map's XML data files (houses, spawns, creature types) over TinyXML.
namespace xml {

/// TinyXML parses one nesting level per call frame and checks each attribute of an element
/// against those before it: deeper documents and elements with more attributes are refused
/// before it sees them, so that a crafted file can neither exhaust the stack nor take minutes.
constexpr int kMaxDepth = 256;
constexpr int kMaxAttributes = 1024;

/// Parses the text into the document; on failure gives the parser's error description (or
/// the refusal of a bound above) and returns false. TinyXML reads a copy of the text followed by
/// NULs, as its reader steps past the end of a multi-byte character cut off by the end.
bool parse(TiXmlDocument& document, const std::string& text, std::string& error);

/// The attribute's text; empty when absent.
std::string textAttribute(const TiXmlElement* element, const char* name);

/// The attribute read as a decimal integer; `fallback` when absent, not a number or out of
/// range.
int intAttribute(const TiXmlElement* element, const char* name, int fallback = 0);
/// The attribute's whole text as a decimal integer; `fallback` when absent, out of range or
/// not wholly a number ("3abc" included).
int decimalAttribute(const TiXmlElement* element, const char* name, int fallback = 0);
uint32 unsignedAttribute(const TiXmlElement* element, const char* name);

/// Sets the attribute to the decimal text of the value.
void writeIntAttribute(TiXmlElement* element, const std::string& name, long long value);

/// The operating-system path a data file name is saved to: "data/" followed by the name
/// without its leading "/". An empty name, one with a ".." segment and one holding a backslash or a
/// colon give an empty text.
std::string dataPath(const std::string& name);

/// Writes the document to a temporary file next to the path and renames it over the path,
/// so that a failed save keeps the old file. On failure gives the reason and returns false.
bool save(const TiXmlDocument& document, const std::string& path, std::string& error);

} // namespace xml
