// The QZBM map file: the map's header, companion file names, tiles with their flags and items,
// house tiles, towns and waypoints in one node tree.
#include <client/map/map.h>

#include <client/map/housemanager.h>
#include <client/map/townmanager.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/binarytree.h>
#include <framework/core/filestream.h>
#include <framework/core/logger.h>
#include <framework/core/outputbinarytree.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

#include <sstream>

namespace {

// The first byte of a node tells its kind. These numbers are stored in map files, so changing one
// makes existing files unreadable.
enum QzbmNode : uint8 {
    NodeRoot = 0,
    NodeMapData = 2,
    NodeTileArea = 4,
    NodeTile = 5,
    NodeItem = 6,
    NodeTowns = 12,
    NodeTown = 13,
    NodeHouseTile = 14,
    NodeWaypoints = 15,
    NodeWaypoint = 16,
};

// Within a tile node, the flags code is followed by a 32-bit number and the item code by a 16-bit
// item id.
enum QzbmTileAttr : uint8 { TileAttrFlags = 3, TileAttrItem = 9 };

// Files above this version are refused; the writer itself produces 1 or 2.
constexpr uint32 kMaxVersion = 3;
// Container contents are read as deep as the item writer nests them, and no deeper than this.
constexpr int kMaxContainerDepth = 64;

std::string positionText(const Position& pos)
{
    std::ostringstream out;
    out << pos;
    return out.str();
}

// Of the zone bits 1, 4 and 16 only the first set one stays; bits 8 and 32 pass.
uint32 survivingFlags(uint32 flags)
{
    // For example 13, which is 1, 4 and 8, becomes 9: bit 4 loses to bit 1 and bit 8 passes. Bits
    // not named here are cleared.
    uint32 kept = 0;
    if(flags & TILESTATE_PROTECTIONZONE)
        kept = TILESTATE_PROTECTIONZONE;
    else if(flags & TILESTATE_OPTIONALZONE)
        kept = TILESTATE_OPTIONALZONE;
    else if(flags & TILESTATE_HARDCOREZONE)
        kept = TILESTATE_HARDCOREZONE;
    return kept | (flags & (TILESTATE_NOLOGOUT | TILESTATE_REFRESH));
}

// A companion file lives beside the map file.
std::string companionName(const std::string& mapFile, const std::string& stored)
{
    // With "maps/town.qzbm", a stored "town-spawns.xml" becomes "maps/town-spawns.xml". A map file
    // without a folder leaves the stored name as it is.
    const size_t slash = mapFile.rfind('/');
    return slash == std::string::npos ? stored : mapFile.substr(0, slash + 1) + stored;
}

// Reads a file straight into the global map, houses and towns while it parses. Errors are thrown
// from any depth and end the load, with what was read up to then already in place.
class QzbmReader
{
public:
    explicit QzbmReader(const std::string& fileName) : m_fileName(fileName) {}

    void read()
    {
        // Items are created from QZB ids, so the item types must be there first.
        if(!g_things.isQzbLoaded())
            stdext::throw_exception("QZB isn't loaded yet to load a map.");
        const FileStreamPtr fin = g_resources.openFile(m_fileName);
        fin->readAllToMemory();
        readIdentifier(fin);
        const BinaryTreePtr root = fin->getBinaryTree();
        readRoot(root);
        // Only the first child of the root is read; it holds all the map data.
        const BinaryTreeVec children = root->getChildren();
        if(children.empty() || children[0]->getU8() != NodeMapData)
            stdext::throw_exception("Could not read root data node");
        readMapData(children[0]);
        fin->close();
    }

private:
    static void readIdentifier(const FileStreamPtr& fin)
    {
        char identifier[4];
        if(fin->read(identifier, 1, 4) != 4)
            stdext::throw_exception("Could not read file identifier");
        const std::string text(identifier, 4);
        // Four zero bytes are accepted as well, which is what QzbmWriter puts there.
        if(text != "QZBM" && text != std::string(4, '\0'))
            stdext::throw_exception("Invalid file identifier detected: " + text);
    }

    // The fields have no codes, so they must be read in exactly the order in which
    // QzbmWriter::write adds them.
    void readRoot(const BinaryTreePtr& root)
    {
        if(root->getU8() != NodeRoot)
            stdext::throw_exception("could not read root property!");
        m_version = root->getU32();
        if(m_version > kMaxVersion)
            stdext::throw_exception(stdext::format("Unknown QZBM version detected: %u.", m_version));
        g_map.setWidth(root->getU16());
        g_map.setHeight(root->getU16());

        // The major version fills four bytes. The first is read and the other three are skipped,
        // so that the minor version is read from the right place.
        const uint32 major = root->getU8();
        if(major > g_things.getQzbMajorVersion())
            stdext::throw_exception(
                stdext::format("This map was saved with different QZB version. read %d what it's supposed to be: %d",
                               major, g_things.getQzbMajorVersion()));
        root->skip(3);
        const uint32 minor = root->getU32();
        // A newer minor version only warns, while a newer major one above stops the load.
        if(minor > g_things.getQzbMinorVersion())
            g_logger.warning(
                stdext::format("This map needs an updated QZB. read %d what it's supposed to be: %d or less", minor,
                               g_things.getQzbMinorVersion()));
    }

    void readMapData(const BinaryTreePtr& node)
    {
        // The node's own bytes are pairs of a code and a string, up to its end. An unknown code
        // stops the load.
        while(node->canRead()) {
            const uint8 code = node->getU8();
            const std::string value = node->getString();
            switch(code) {
            case MapAttrDescription: g_map.setDescription(value); break;
            case MapAttrSpawnFile: g_map.setSpawnFile(companionName(m_fileName, value)); break;
            case MapAttrHouseFile: g_map.setHouseFile(companionName(m_fileName, value)); break;
            default: stdext::throw_exception(stdext::format("Invalid attribute '%d'", static_cast<int>(code)));
            }
        }
        for(const BinaryTreePtr& child : node->getChildren()) {
            const uint8 kind = child->getU8();
            // Waypoints in a file below version 2 count as an unknown node and stop the load, in
            // step with the writer, which leaves them out there.
            if(kind == NodeTileArea)
                readTileArea(child);
            else if(kind == NodeTowns)
                readTowns(child);
            else if(kind == NodeWaypoints && m_version >= 2)
                readWaypoints(child);
            else
                stdext::throw_exception(stdext::format("Unknown map data node %d", static_cast<int>(kind)));
        }
    }

    void readTileArea(const BinaryTreePtr& area)
    {
        const uint16 baseX = area->getU16();
        const uint16 baseY = area->getU16();
        const uint8 floor = area->getU8();
        for(const BinaryTreePtr& node : area->getChildren()) {
            const uint8 kind = node->getU8();
            if(kind != NodeTile && kind != NodeHouseTile)
                stdext::throw_exception(stdext::format("invalid node tile type %d", static_cast<int>(kind)));
            const Point offset = node->getPoint();
            // Tiles store only their offset within the area: base 1024 with offset 37 gives 1061.
            const Position pos(static_cast<uint16>(baseX + offset.x), static_cast<uint16>(baseY + offset.y), floor);
            readTile(node, pos, kind == NodeHouseTile);
        }
    }

    void readTile(const BinaryTreePtr& node, const Position& pos, bool houseTile)
    {
        // The house id stands before the attributes and must be read first. Leaving early does not
        // disturb the next tile, as each has its own node.
        if(houseTile && !linkHouseTile(node->getU32(), pos))
            return;

        // Kept aside until the end, because the tile may not exist before its first thing is
        // added. If the attribute comes twice, the last one counts.
        uint32 flags = 0;
        while(node->canRead()) {
            const uint8 code = node->getU8();
            if(code == TileAttrFlags)
                flags = survivingFlags(node->getU32());
            else if(code == TileAttrItem)
                g_map.addThing(Item::createQzb(node->getU16()), pos, -1);
            else
                stdext::throw_exception(
                    stdext::format("invalid tile attribute %d at pos %s", static_cast<int>(code), positionText(pos)));
        }

        for(const BinaryTreePtr& child : node->getChildren()) {
            if(child->getU8() != NodeItem)
                stdext::throw_exception("invalid item node");
            const ItemPtr item = readItem(child, 0);
            // A moveable item in a house is left out of the map, along with anything inside it.
            // Items given as a bare id among the attributes do not pass this test.
            if(houseTile && item->isMoveable()) {
                g_logger.warning(stdext::format("Moveable item found in house: %d at pos %s - escaping...",
                                                item->getId(), positionText(pos)));
                continue;
            }
            g_map.addThing(item, pos, -1);
        }

        // A plain tile on which nothing was placed may not exist here; its flags are then dropped.
        if(const TilePtr& tile = g_map.getTile(pos)) {
            // The house mark comes from the node's kind, not from the stored flags.
            if(houseTile)
                tile->setFlag(TILESTATE_HOUSE);
            tile->setFlag(flags);
        }
    }

    // False when the position is off the map: the house tile is skipped with its items.
    static bool linkHouseTile(uint32 houseId, const Position& pos)
    {
        const TilePtr& tile = g_map.getOrCreateTile(pos);
        if(!tile)
            return false;
        HousePtr house = g_houses.getHouse(houseId);
        // The first tile of an unknown house creates it with an empty name and a default position;
        // later tiles with the same id join it.
        if(!house) {
            house = HousePtr(new House(houseId, std::string(), Position()));
            g_houses.addHouse(house);
        }
        house->setTile(tile);
        return true;
    }

    // The node's kind has been read.
    static ItemPtr readItem(const BinaryTreePtr& node, int depth)
    {
        const ItemPtr item = Item::createQzb(node->getU16());
        // The item's attributes are read before its children, since one of them tells whether the
        // children are contents.
        item->unserializeItem(node);
        if(!item->hasAttr(ItemAttrContainerItems))
            return item;
        const BinaryTreeVec contents = node->getChildren();
        // An item on a tile has depth 0. Contents may thus go 64 levels down, and an item at level
        // 64 passes only if it is empty. This bounds the recursion, which a damaged file could
        // otherwise drive until the stack runs out.
        if(!contents.empty() && depth >= kMaxContainerDepth)
            stdext::throw_exception(stdext::format("container items nested deeper than %d levels", kMaxContainerDepth));
        for(const BinaryTreePtr& child : contents) {
            if(child->getU8() != NodeItem)
                stdext::throw_exception("invalid container item node");
            item->addContainerItem(readItem(child, depth + 1));
        }
        return item;
    }

    static void readTowns(const BinaryTreePtr& node)
    {
        for(const BinaryTreePtr& child : node->getChildren()) {
            if(child->getU8() != NodeTown)
                stdext::throw_exception("invalid town node.");
            // The order is fixed by writeTowns: id, name, then the temple's x, y and z.
            const uint32 id = child->getU32();
            const std::string name = child->getString();
            const uint16 x = child->getU16();
            const uint16 y = child->getU16();
            const uint8 z = child->getU8();
            // A town already listed keeps its name and temple.
            g_towns.addTown(TownPtr(new Town(id, name, Position(x, y, z))));
        }
        // Sorted once after the last town, not after each.
        g_towns.sort();
    }

    static void readWaypoints(const BinaryTreePtr& node)
    {
        for(const BinaryTreePtr& child : node->getChildren()) {
            if(child->getU8() != NodeWaypoint)
                stdext::throw_exception("invalid waypoint node.");
            const std::string name = child->getString();
            const uint16 x = child->getU16();
            const uint16 y = child->getU16();
            const uint8 z = child->getU8();
            const Position pos(x, y, z);
            // A waypoint without a name or with an invalid position is skipped without a message,
            // and the load goes on.
            if(pos.isValid() && !name.empty())
                g_map.getWaypoints().emplace(pos, name);
        }
    }

    std::string m_fileName;
    // Set by readRoot before readMapData needs it to judge waypoints.
    uint32 m_version = 0;
};

// Writes the global map, towns and waypoints as one node tree. Each helper closes the nodes it
// opens, so its caller can go on writing in its own node.
class QzbmWriter
{
public:
    explicit QzbmWriter(const std::string& fileName) : m_fileName(fileName) {}

    void write()
    {
        const FileStreamPtr fout = g_resources.createFile(m_fileName);
        // Everything stays in memory until the final flush.
        fout->readAllToMemory();
        // Version 1 files carry no waypoints, so a map saved with a QZB major version of 9 or less
        // loses them in the file.
        const uint32 version = g_things.getQzbMajorVersion() > 9 ? 2 : 1;
        // Four zero bytes in place of the identifier, which readIdentifier accepts.
        fout->addU32(0);
        // The tree opens its root node (kind 0) itself.
        m_out = OutputBinaryTreePtr(new OutputBinaryTree(fout));
        m_out->addU32(version);
        const Size size = g_map.getSize();
        m_out->addU16(static_cast<uint16>(size.width()));
        m_out->addU16(static_cast<uint16>(size.height()));
        // Written as four bytes, which the reader takes as one byte and three skipped ones.
        m_out->addU32(g_things.getQzbMajorVersion());
        m_out->addU32(g_things.getQzbMinorVersion());

        m_out->startNode(NodeMapData);
        writeAttributes();
        writeTiles();
        writeTowns();
        if(version >= 2)
            writeWaypoints();
        // The first call closes the map data, the second the root node that the tree opened by
        // itself.
        m_out->endNode();
        m_out->endNode();
        fout->flush();
        fout->close();
    }

private:
    // The companion file's name as recorded: the map's own, else one made from the map
    // file's base name; only the part after its last "/".
    std::string recordedName(std::string name, const std::string& suffix) const
    {
        // For "maps/town.qzbm", an empty spawn file name becomes "town-spawns.xml". If the map
        // file does not end in ".qzbm", the suffix alone is the name. The folder is cut off
        // because companionName puts the map's own folder back on loading.
        if(name.empty()) {
            const size_t dot = m_fileName.rfind('.');
            const bool qzbm = dot != std::string::npos && m_fileName.compare(dot, std::string::npos, ".qzbm") == 0;
            name = (qzbm ? m_fileName.substr(0, dot) : std::string()) + suffix;
        }
        const size_t slash = name.rfind('/');
        return slash == std::string::npos ? name : name.substr(slash + 1);
    }

    void writeAttributes()
    {
        // Joined by position, not by what was written so far: leading empty lines stay.
        const std::vector<std::string> descriptions = g_map.getDescriptions();
        std::string description;
        // An empty line followed by "a" gives a line break and then "a".
        for(size_t i = 0; i < descriptions.size(); ++i)
            description += (i == 0 ? "" : "\n") + descriptions[i];
        m_out->addU8(MapAttrDescription);
        m_out->addString(description);
        m_out->addU8(MapAttrSpawnFile);
        m_out->addString(recordedName(g_map.getSpawnFile(), "-spawns.xml"));
        m_out->addU8(MapAttrHouseFile);
        m_out->addString(recordedName(g_map.getHouseFile(), "-houses.xml"));
    }

    // Tiles are grouped into areas of 256 by 256 squares on one floor, so that each needs only one
    // byte per coordinate. A new area starts when a tile falls outside the open one. The same area
    // may be opened again later, which the reader accepts because every area node carries its own
    // base.
    void writeTiles()
    {
        bool areaOpen = false;
        Position base;
        for(int z = 0; z < Map::kFloors; ++z) {
            for(const TilePtr& tile : g_map.getTiles(z)) {
                // A tile that counts as empty is left out, along with any flags it has.
                if(tile->isEmpty())
                    continue;
                const Position& pos = tile->getPosition();
                if(!areaOpen || pos.z != base.z || pos.x < base.x || pos.x > base.x + 255 || pos.y < base.y ||
                   pos.y > base.y + 255) {
                    if(areaOpen)
                        m_out->endNode();
                    areaOpen = true;
                    // Clearing the low byte gives the area's corner: the tile at 1061, 1290 lies
                    // in the area at 1024, 1280 and is stored as offset 37, 10.
                    base = Position(pos.x & 0xFF00, pos.y & 0xFF00, pos.z);
                    m_out->startNode(NodeTileArea);
                    m_out->addPos(base.x, base.y, base.z);
                }
                writeTile(tile);
            }
        }
        if(areaOpen)
            m_out->endNode();
    }

    // The house id, flags and bare ground id are bytes of the tile's own node and come before any
    // item record, because the reader takes those bytes first and the child nodes afterwards.
    void writeTile(const TilePtr& tile)
    {
        const Position& pos = tile->getPosition();
        const bool house = tile->isHouseTile();
        m_out->startNode(house ? NodeHouseTile : NodeTile);
        m_out->addPoint(Point(pos.x & 0xFF, pos.y & 0xFF));
        if(house)
            m_out->addU32(tile->getHouseId());
        // Zero flags are not written; the reader starts from 0.
        if(const uint32 flags = tile->getFlags()) {
            m_out->addU8(TileAttrFlags);
            m_out->addU32(flags);
        }
        if(const ItemPtr ground = tile->getGround()) {
            if(needsFullRecord(ground)) {
                ground->serializeItem(m_out);
            } else {
                // A plain ground takes three bytes here, one for the code and two for the id,
                // instead of a node of its own.
                m_out->addU8(TileAttrItem);
                m_out->addU16(ground->getServerId());
            }
        }
        for(const ItemPtr& item : tile->getItems()) {
            // Ground items were dealt with above and would otherwise be stored twice.
            if(!item->isGround())
                item->serializeItem(m_out);
        }
        m_out->endNode();
    }

    // A ground item keeps its attributes only as a whole item record.
    static bool needsFullRecord(const ItemPtr& ground)
    {
        return ground->hasAttr(ItemAttrTeleDestination) || ground->hasAttr(ItemAttrDepotId) ||
               ground->hasAttr(ItemAttrHouseDoorId) || ground->hasAttr(ItemAttrContainerItems) ||
               !ground->getContainerItems().empty();
    }

    // The towns node is written even when there are no towns; the reader then finds no children
    // and adds nothing.
    void writeTowns()
    {
        m_out->startNode(NodeTowns);
        for(const TownPtr& town : g_towns.getTowns()) {
            m_out->startNode(NodeTown);
            m_out->addU32(town->getId());
            m_out->addString(town->getName());
            const Position& temple = town->getPos();
            m_out->addPos(temple.x, temple.y, temple.z);
            m_out->endNode();
        }
        m_out->endNode();
    }

    void writeWaypoints()
    {
        m_out->startNode(NodeWaypoints);
        for(const auto& [pos, name] : g_map.getWaypoints()) {
            m_out->startNode(NodeWaypoint);
            // The name goes before the position, as readWaypoints expects.
            m_out->addString(name);
            m_out->addPos(pos.x, pos.y, pos.z);
            m_out->endNode();
        }
        m_out->endNode();
    }

    std::string m_fileName;
    // Created by write() once the file is open; the other helpers need it and run only from there.
    OutputBinaryTreePtr m_out;
};

} // namespace

// Errors end here: the caller gets neither an exception nor a result, only a line in the log. That
// also holds for a script calling through g_map.
void Map::loadQzbm(const std::string& fileName)
{
    try {
        QzbmReader(fileName).read();
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s': %s", fileName, e.what()));
    }
}

// Reports failure in the same way as loadQzbm, through the log alone.
void Map::saveQzbm(const std::string& fileName)
{
    try {
        QzbmWriter(fileName).write();
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", fileName, e.what()));
    }
}
