#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tools/items/itemsgenerator.h>

// Builds QZBM node trees and Qzcm files byte by byte for tests, fuzz seeds and benchmarks,
// apart from the client's map readers and writers. Node trees come from the item generator's
// node writer, which escapes marker bytes in the data.
namespace mapgen {

using itemsgen::Node;
using itemsgen::Payload;

struct QzbmHeader
{
    std::string identifier = std::string(4, '\0');
    uint32_t version = 2;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t itemMajor = 3;
    uint32_t itemMinor = 57;
};

/// The map data node: (code, text) attributes, then its children.
Node mapData(const std::vector<std::pair<uint8_t, std::string>>& attributes, std::vector<Node> children = {});
Node tileArea(uint16_t x, uint16_t y, uint8_t floor, std::vector<Node> tiles);
/// A tile node; `attributes` holds its tile attribute bytes (code, value).
Node tile(uint8_t dx, uint8_t dy, const Payload& attributes = {}, std::vector<Node> items = {});
Node houseTile(uint8_t dx, uint8_t dy, uint32_t houseId, const Payload& attributes = {}, std::vector<Node> items = {});
/// An item node with its attribute bytes; a container gets code 23 and its contents.
Node item(uint16_t serverId, const Payload& attributes = {}, std::vector<Node> contents = {});
Node towns(std::vector<Node> towns);
Node town(uint32_t id, const std::string& name, uint16_t x, uint16_t y, uint8_t floor);
Node waypoints(std::vector<Node> waypoints);
Node waypoint(const std::string& name, uint16_t x, uint16_t y, uint8_t floor);

/// The identifier, then the root node with the header and its children (the map data first).
std::string buildQzbm(const QzbmHeader& header, std::vector<Node> rootChildren);

struct QzcmTile
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t floor = 7;
    std::vector<std::pair<uint16_t, uint8_t>> items; // client id, count or subtype
};

struct QzcmFile
{
    std::string magic = "QZCM";
    uint16_t version = 1;
    uint32_t datSignature = 0;
    uint16_t clientVersion = 860;
    std::string world = "Test";
    // Bytes between the header and the first tile record; data start points past them.
    std::string gap;
    std::vector<QzcmTile> tiles;
    bool endRecord = true;
};

std::string buildQzcm(const QzcmFile& file);

} // namespace mapgen
