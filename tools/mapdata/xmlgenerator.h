#pragma once

#include <string>
#include <utility>
#include <vector>

// Writes the map's XML data files as text for tests, fuzz seeds and benchmarks. Attributes are
// given as (name, value) pairs and written in that order, so a test can leave any of them out
// or give it any text.
namespace mapgen {

using Attributes = std::vector<std::pair<std::string, std::string>>;

/// One element with its attributes and children.
struct XmlNode
{
    std::string name;
    Attributes attributes;
    std::vector<XmlNode> children;
};

/// The node as XML text, after an XML declaration when asked.
std::string toXml(const XmlNode& node, bool declaration = true);

/// A creature file: a "monster" (or other) root with a name and a "look" element unless the
/// look is empty.
std::string creatureFile(const std::string& root, const std::string& name, const Attributes& look);

/// A monsters list naming each file in a "monster" element's "file" attribute.
std::string monstersList(const std::vector<std::string>& files);

struct SpawnCreature
{
    std::string kind = "monster";
    Attributes attributes; // name, spawntime, direction, x, y, z as the test wants them
};

struct SpawnArea
{
    int centerX = 0;
    int centerY = 0;
    int centerZ = 7;
    int radius = 0;
    std::vector<SpawnCreature> creatures;
};

std::string spawnsFile(const std::vector<SpawnArea>& spawns);

/// A houses file: one "house" element per attribute list.
std::string housesFile(const std::vector<Attributes>& houses);

/// Elements nested the given number of levels deep.
std::string nested(const std::string& name, int depth);

} // namespace mapgen
