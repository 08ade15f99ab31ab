// The Qzcm map file: a flat list of tiles with their items by client id and count.
#include <client/map/map.h>

#include <client/game/game.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/filestream.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>

namespace {

// The letters fill the number from the low byte up, so a stream that stores low bytes first begins
// with the readable text QZCM.
constexpr uint32 kMagic = 'Q' | ('Z' << 8) | ('C' << 16) | ('M' << 24);
constexpr uint16 kVersion = 1;
// Closes an item list and also fills x and y of the end record, so no item with id 65535 can be
// stored.
constexpr uint16 kEndOfList = 0xFFFF;
constexpr uint8 kEndFloor = 0xFF;
// The data start field comes right after the four bytes of the magic number.
constexpr uint32 kDataStartOffset = 4;

// Reads one tile record's items; the tile is null for a position off the map, whose items are
// read and dropped.
void readItems(const FileStreamPtr& fin, const TilePtr& tile)
{
    int stackPos = 0;
    // An item takes three bytes, id then count. A tile with two items is therefore 5 bytes of
    // position, 6 of items and 2 of list end, 13 in all.
    for(uint16 id = fin->getU16(); id != kEndOfList; id = fin->getU16()) {
        const uint8 countOrSubType = fin->getU8();
        const ItemPtr item = Item::create(id);
        item->setCount(countOrSubType);
        // The count byte is already read here, so a dropped item leaves the stream aligned.
        // stackPos advances for added items alone, which keeps the stack free of gaps.
        if(item->isValid() && tile)
            tile->addThing(item, stackPos++);
    }
}

void readQzcm(const std::string& fileName)
{
    const FileStreamPtr fin = g_resources.openFile(fileName);
    fin->readAllToMemory();
    if(fin->getU32() != kMagic)
        stdext::throw_exception("invalid qzcm file");
    const uint16 dataStart = fin->getU16();
    const uint16 version = fin->getU16();
    fin->getU32(); // reserved
    if(version != kVersion)
        stdext::throw_exception("qzcm version not supported");
    fin->getString(); // description
    if(fin->getU32() != g_things.getDatSignature())
        g_logger.warning("qzcm map loaded was created with a different dat signature");
    fin->getU16();    // client version
    fin->getString(); // world name

    // Jumping to the stored offset, rather than reading on, lets a header carry extra fields at
    // its end without breaking this reader.
    fin->seek(dataStart);
    while(true) {
        const uint16 x = fin->getU16();
        const uint16 y = fin->getU16();
        const uint8 z = fin->getU8();
        // All three fields must match, since 65535 alone can be a real coordinate.
        if(x == kEndOfList && y == kEndOfList && z == kEndFloor)
            break;
        const Position pos(x, y, z);
        readItems(fin, g_map.createTile(pos));
        // Told once per record, after its items are in place, so listeners see the finished tile.
        g_map.notifyTileUpdate(pos);
    }
    fin->close();
}

void writeQzcm(const std::string& fileName)
{
    const FileStreamPtr fout = g_resources.createFile(fileName);
    // Everything stays in memory until the final flush.
    fout->readAllToMemory();
    fout->addU32(kMagic);
    fout->addU16(0); // data start, written once the header is complete
    fout->addU16(kVersion);
    fout->addU32(0);
    fout->addString("QZCM 1.0");
    fout->addU32(g_things.getDatSignature());
    fout->addU16(static_cast<uint16>(g_game.getClientVersion()));
    fout->addString(g_game.getWorldName());

    const uint32 dataStart = fout->tell();
    fout->seek(kDataStartOffset);
    // The field has 16 bits, so the header with its strings must end below 65536. The second seek
    // returns to the end of the header before tiles are written.
    fout->addU16(static_cast<uint16>(dataStart));
    fout->seek(dataStart);

    for(int z = 0; z < Map::kFloors; ++z) {
        for(const TilePtr& tile : g_map.getTiles(z)) {
            if(tile->isEmpty())
                continue;
            const Position& pos = tile->getPosition();
            fout->addU16(static_cast<uint16>(pos.x));
            fout->addU16(static_cast<uint16>(pos.y));
            fout->addU8(static_cast<uint8>(pos.z));
            for(const ThingPtr& thing : tile->getThings()) {
                // Creatures and other things are left out. A tile holding nothing else still gets
                // a record with an empty list, and the items keep their relative order.
                if(!thing->isItem())
                    continue;
                const ItemPtr item = thing->static_self_cast<Item>();
                fout->addU16(static_cast<uint16>(item->getId()));
                fout->addU8(item->getCountOrSubType());
            }
            fout->addU16(kEndOfList);
        }
    }
    fout->addU16(kEndOfList);
    fout->addU16(kEndOfList);
    fout->addU8(kEndFloor);
    fout->flush();
    fout->close();
}

} // namespace

// Tiles read before a failure stay in the map, so false does not mean that the map is unchanged.
bool Map::loadQzcm(const std::string& fileName)
{
    try {
        readQzcm(fileName);
        return true;
    } catch(const std::exception& e) {
        g_logger.error("failed to load QZCM map: " + std::string(e.what()));
        return false;
    }
}

// A failure shows in the log alone; the caller gets no result.
void Map::saveQzcm(const std::string& fileName)
{
    try {
        writeQzcm(fileName);
    } catch(const std::exception& e) {
        g_logger.error("failed to save QZCM map: " + std::string(e.what()));
    }
}
