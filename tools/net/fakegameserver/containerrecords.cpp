/*
 * Builds the server's records for containers, the inventory, NPC trade and trade between players.
 * Each function starts a record with its opcode, appends the fields in wire order and returns the
 * bytes. Field widths and some optional fields depend on the session's features or client version,
 * so the same call can give different bytes for different sessions.
 */
#include <tools/net/fakegameserver/containerrecords.h>

#include <tools/net/fakegameserver/bytes.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace fgs::records {

namespace {

// Feature numbers to ask SessionConfig::has about; each one switches the form of the fields that
// depend on it.
constexpr int kNpcTradeName = 5;
constexpr int kWideAmounts = 39;
constexpr int kPagedContainers = 40;

// Returns the writer by value so that callers can chain fields onto it. Where a function returns
// bytes() of such a temporary, its std::string return type copies the data before the writer is
// gone.
ByteWriter record(uint8_t opcode)
{
    ByteWriter out;
    out.u8(opcode);
    return out;
}

// Shared by update and remove, which have to name the slot in every session: two bytes with paged
// containers, one without.
void slot(ByteWriter& out, const SessionConfig& config, uint16_t value)
{
    if(config.has(kPagedContainers))
        out.u16(value);
    else
        out.u8(value & 0xFF);
}

// The count is passed in rather than taken from c.items, because openRunePouch counts its own
// slots. It is a single byte and comes last, so the caller must append exactly that many entries
// right after it, at most 255.
ByteWriter containerHeader(const SessionConfig& config, const OpenContainer& c, size_t itemCount)
{
    ByteWriter out = record(110);
    out.u8(c.id).raw(itemDescription(config, c.item)).str(c.name).u8(c.capacity).u8(c.hasParent ? 1 : 0);
    // These fields add six bytes between the parent flag and the item count, so their place is as
    // important as their presence.
    if(config.has(kPagedContainers))
        out.u8(c.unlocked ? 1 : 0).u8(c.hasPages ? 1 : 0).u16(c.size).u16(c.firstIndex);
    out.u8(static_cast<uint32_t>(itemCount));
    return out;
}

// Both sides of a trade share this body; only the opcode, 125 or 126, tells them apart.
std::string trade(uint8_t opcode, const SessionConfig& config, const std::string& name,
                  const std::vector<WorldItem>& items)
{
    ByteWriter out = record(opcode);
    out.str(name).u8(static_cast<uint32_t>(items.size()));
    for(const WorldItem& item : items)
        out.raw(itemDescription(config, item));
    return out.bytes();
}

} // namespace

std::string openContainer(const SessionConfig& config, const OpenContainer& container)
{
    ByteWriter out = containerHeader(config, container, container.items.size());
    for(const WorldItem& item : container.items)
        out.raw(itemDescription(config, item));
    return out.bytes();
}

std::string openRunePouch(const SessionConfig& config, const OpenContainer& header, const std::vector<WorldItem>& slots)
{
    ByteWriter out = containerHeader(config, header, slots.size());
    // An empty slot, item id 0, is written as two zero bytes in place of an item description. It
    // still counts as an entry, so later items keep their slot positions. The items in header are
    // not used.
    for(const WorldItem& item : slots)
        out.raw(item.id == 0 ? std::string(2, '\0') : itemDescription(config, item));
    return out.bytes();
}

std::string closeContainer(uint8_t id)
{
    return record(111).u8(id).bytes();
}

std::string containerAddItem(const SessionConfig& config, uint8_t id, uint16_t slotNumber, const WorldItem& item)
{
    ByteWriter out = record(112);
    out.u8(id);
    // Without paged containers the slot number is left out altogether, so here the slot helper,
    // which writes at least one byte, does not fit.
    if(config.has(kPagedContainers))
        out.u16(slotNumber);
    return out.raw(itemDescription(config, item)).bytes();
}

std::string containerUpdateItem(const SessionConfig& config, uint8_t id, uint16_t slotNumber, const WorldItem& item)
{
    ByteWriter out = record(113);
    out.u8(id);
    slot(out, config, slotNumber);
    return out.raw(itemDescription(config, item)).bytes();
}

std::string containerRemoveItem(const SessionConfig& config, uint8_t id, uint16_t slotNumber, const WorldItem& lastItem)
{
    ByteWriter out = record(114);
    out.u8(id);
    slot(out, config, slotNumber);
    // Paged sessions also get lastItem after the slot, with two zero bytes standing for none (id
    // 0). In other sessions the argument has no effect.
    if(config.has(kPagedContainers))
        out.raw(lastItem.id == 0 ? std::string(2, '\0') : itemDescription(config, lastItem));
    return out.bytes();
}

std::string inventoryItem(const SessionConfig& config, uint8_t slotNumber, const WorldItem& item)
{
    // Inventory slots take one byte in every session; the paged container feature does not touch
    // them.
    return record(120).u8(slotNumber).raw(itemDescription(config, item)).bytes();
}

std::string removeInventoryItem(uint8_t slotNumber)
{
    return record(121).u8(slotNumber).bytes();
}

std::string openNpcTrade(const SessionConfig& config, const std::string& npcName,
                         const std::vector<NpcTradeEntry>& entries)
{
    ByteWriter out = record(122);
    if(config.has(kNpcTradeName))
        out.str(npcName);
    // The count widens to two bytes from version 900 on; 899 itself still gets one byte, which can
    // count up to 255 entries.
    if(config.clientVersion > 899)
        out.u16(static_cast<uint32_t>(entries.size()));
    else
        out.u8(static_cast<uint32_t>(entries.size()));
    for(const NpcTradeEntry& e : entries)
        out.u16(e.id).u8(e.countOrSubType).str(e.name).u32(e.weight).u32(e.buyPrice).u32(e.sellPrice);
    return out.bytes();
}

std::string playerGoods(const SessionConfig& config, uint64_t money,
                        const std::vector<std::pair<uint16_t, uint16_t>>& goods)
{
    ByteWriter out = record(123);
    // Money takes eight bytes above version 972 and four up to and including it, which moves the
    // start of the goods list.
    if(config.clientVersion > 972)
        out.u64(money);
    else
        out.u32(static_cast<uint32_t>(money));
    out.u8(static_cast<uint32_t>(goods.size()));
    for(const auto& [id, amount] : goods) {
        out.u16(id);
        // The width of the amount follows its own feature, not the version, so one entry takes
        // four bytes or three.
        if(config.has(kWideAmounts))
            out.u16(amount);
        else
            out.u8(amount & 0xFF);
    }
    return out.bytes();
}

std::string closeNpcTrade()
{
    // The opcode is the whole record; nothing follows it.
    return record(124).bytes();
}

std::string ownTrade(const SessionConfig& config, const std::string& name, const std::vector<WorldItem>& items)
{
    return trade(125, config, name, items);
}

std::string counterTrade(const SessionConfig& config, const std::string& name, const std::vector<WorldItem>& items)
{
    return trade(126, config, name, items);
}

std::string closeTrade()
{
    return record(127).bytes();
}

} // namespace fgs::records
