#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Builds item-type files (node trees), items.xml documents and item records of map files byte
// by byte for tests, fuzz seeds and benchmarks, written apart from the client's readers and
// writers.
namespace itemsgen {

/// Data bytes of a node; node markers among them are escaped when the node is written.
struct Payload
{
    std::vector<uint8_t> bytes;

    Payload& u8(uint8_t v);
    Payload& u16(uint16_t v);
    Payload& u32(uint32_t v);
    Payload& text(const std::string& t); // a 16-bit length, then the bytes
    Payload& raw(const std::string& t);  // the bytes only
};

/// A node: kind byte, data, children.
struct Node
{
    uint8_t kind = 0;
    Payload data;
    std::vector<Node> children;
    bool closed = true; // false leaves out the end marker (a truncated tree)
};

std::string writeNode(const Node& node);

/// One item node of the item-type file.
struct ItemTypeNode
{
    uint8_t group = 0;
    uint32_t flags = 0;
    Payload attributes;

    ItemTypeNode& serverId(uint16_t id);
    ItemTypeNode& clientId(uint16_t id);
    ItemTypeNode& name(const std::string& name);
    ItemTypeNode& writable();
    ItemTypeNode& other(uint8_t code, const std::string& payload);
};

struct QzbFile
{
    uint32_t identifier = 0;
    uint32_t rootFlags = 0;
    uint8_t rootAttribute = 1;
    uint16_t versionSize = 140;
    uint32_t major = 3;
    uint32_t minor = 57;
    std::vector<ItemTypeNode> items;
};

std::string buildQzb(const QzbFile& file);

/// One element of items.xml: its attributes and its key/value children, in order.
struct XmlItem
{
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::pair<std::string, std::string>> keys;
};

std::string buildItemsXml(const std::vector<XmlItem>& items, const std::string& root = "items");

/// Seeds for a reader of XML data files whose root and child tags are given, each with its
/// name: UTF-8 characters cut by the end of the text (in a value and in text), a lead byte
/// taking the quote that would seem to end a value, one taking the '<' of a tag whose quote
/// would seem to hide 300 nested elements, and an element of 1025 attributes.
std::vector<std::pair<std::string, std::string>> xmlReaderTraps(const std::string& root, const std::string& child);

/// An item record of a map file as the node of kind 6 that holds it: the server id, then the
/// attribute bytes the caller gives (code, then payload), with child item nodes.
Node itemRecord(uint16_t serverId, const Payload& attributes, std::vector<Node> children = {});

} // namespace itemsgen
