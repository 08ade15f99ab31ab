/*
 * Builds records for the client as byte strings: each function starts a writer with its opcode,
 * appends its fields in wire order and returns the bytes. Nothing is kept between calls, so a
 * record depends only on its arguments. Where a layout varies, the session decides, either through
 * a feature id or through a client version limit. Lists go out as a count followed by their
 * entries, and the width of that count differs between records. Fields carry no tags, so order and
 * width must match what the client reads.
 */
#include <tools/net/fakegameserver/windowrecords.h>

#include <tools/net/fakegameserver/bytes.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace fgs::records {

namespace {

constexpr int kMounts = 12;
constexpr int kPendingStep = 35;
constexpr int kAutomapRemove = 38;
constexpr int kWideLookType = 42;
constexpr int kNewOutfitList = 49;
constexpr int kVipDetails = 52;
constexpr int kStoreHighlight = 74;

ByteWriter record(uint8_t opcode)
{
    ByteWriter out;
    out.u8(opcode);
    return out;
}

// The count is a single byte, so at most 255 entries can be announced; the text goes before its
// id, as in the pair.
void labelledIds(ByteWriter& out, const std::vector<std::pair<std::string, uint8_t>>& entries)
{
    out.u8(static_cast<uint32_t>(entries.size()));
    for(const auto& [text, id] : entries)
        out.str(text).u8(id);
}

} // namespace

std::string ignoredByteList(const SessionConfig& config, const std::vector<uint8_t>& bytes)
{
    ByteWriter out = record(158);
    out.u8(static_cast<uint32_t>(bytes.size()));
    for(uint8_t b : bytes)
        out.u8(b);
    // Up to and including 1096 one more zero byte follows the list, even an empty one; from 1097
    // the record ends with the list.
    if(config.clientVersion <= 1096)
        out.u8(0);
    return out.bytes();
}

std::string outfitWindow(const SessionConfig& config, const OutfitWindow& window)
{
    ByteWriter out = record(200);
    out.raw(outfitDescription(config, window.current));
    // The three layouts exclude each other, and the new list wins when both features are on.
    // Without either, the range shrinks to two bytes and only the low byte of a look type
    // survives: 134 stays 134, 300 would go out as 44.
    if(config.has(kNewOutfitList)) {
        out.u8(static_cast<uint32_t>(window.outfits.size()));
        for(const auto& [lookType, name, addons] : window.outfits)
            out.u16(lookType).str(name).u8(addons);
    } else if(config.has(kWideLookType)) {
        out.u16(window.first).u16(window.last);
    } else {
        out.u8(window.first & 0xFF).u8(window.last & 0xFF);
    }
    // Independent of the layout chosen above; without the feature not even a zero count is
    // written.
    if(config.has(kMounts)) {
        out.u8(static_cast<uint32_t>(window.mounts.size()));
        for(const auto& [id, name] : window.mounts)
            out.u16(id).str(name);
    }
    return out.bytes();
}

std::string vipAdd(const SessionConfig& config, const Vip& vip)
{
    ByteWriter out = record(210);
    out.u32(vip.id).str(vip.name);
    // The details sit between name and status, so the status byte moves with them and has to be
    // written last.
    if(config.has(kVipDetails))
        out.str(vip.description).u32(vip.icon).u8(vip.notifyLogin ? 1 : 0);
    return out.u8(vip.status).bytes();
}

std::string vipState(const SessionConfig& config, uint32_t id, uint8_t status)
{
    ByteWriter out = record(211);
    out.u32(id);
    // Without the feature the record is opcode and id alone, and the status argument is dropped.
    if(config.has(kPendingStep))
        out.u8(status);
    return out.bytes();
}

std::string vipLogout(uint32_t id)
{
    return record(212).u32(id).bytes();
}

std::string tutorialHint(uint8_t id)
{
    return record(220).u8(id).bytes();
}

std::string automapFlag(const SessionConfig& config, const WorldPosition& position, uint8_t icon,
                        const std::string& description, bool remove)
{
    ByteWriter out = record(221);
    out.pos(position.x, position.y, position.z).u8(icon).str(description);
    if(config.has(kAutomapRemove))
        out.u8(remove ? 1 : 0);
    return out.bytes();
}

std::string storeError(uint8_t type, const std::string& message)
{
    return record(224).u8(type).str(message).bytes();
}

std::string questLog(const std::vector<std::tuple<uint16_t, std::string, bool>>& quests)
{
    ByteWriter out = record(240);
    out.u16(static_cast<uint32_t>(quests.size()));
    for(const auto& [id, name, completed] : quests)
        out.u16(id).str(name).u8(completed ? 1 : 0);
    return out.bytes();
}

std::string questLine(uint16_t questId, const std::vector<std::pair<std::string, std::string>>& missions)
{
    ByteWriter out = record(241);
    // One byte counts the missions here, while the quest log counts its quests in two.
    out.u16(questId).u8(static_cast<uint32_t>(missions.size()));
    for(const auto& [name, description] : missions)
        out.str(name).str(description);
    return out.bytes();
}

std::string itemInfo(const std::vector<std::tuple<uint16_t, uint8_t, std::string>>& entries)
{
    ByteWriter out = record(244);
    out.u8(static_cast<uint32_t>(entries.size()));
    for(const auto& [id, count, description] : entries)
        out.u16(id).u8(count).str(description);
    return out.bytes();
}

std::string ignoredEntryList(const std::vector<std::tuple<uint16_t, uint8_t, uint16_t>>& entries)
{
    ByteWriter out = record(245);
    out.u16(static_cast<uint32_t>(entries.size()));
    for(const auto& [a, b, c] : entries)
        out.u16(a).u8(b).u16(c);
    return out.bytes();
}

std::string modalDialog(const SessionConfig& config, const ModalDialog& d)
{
    ByteWriter out = record(250);
    out.u32(d.id).str(d.title).str(d.message);
    labelledIds(out, d.buttons);
    labelledIds(out, d.choices);
    if(config.clientVersion > 970)
        out.u8(d.secondButton).u8(d.firstButton);
    else
        out.u8(d.firstButton).u8(d.secondButton);
    return out.u8(d.priority).bytes();
}

std::string store(const SessionConfig& config, bool hasBalance, const std::vector<StoreCategory>& categories)
{
    ByteWriter out = record(251);
    out.u8(hasBalance ? 1 : 0);
    if(hasBalance)
        out.u32(1000).u32(250);
    out.u16(static_cast<uint32_t>(categories.size()));
    for(const StoreCategory& c : categories) {
        out.str(c.name).str(c.description);
        if(config.has(kStoreHighlight))
            out.u8(c.highlight);
        out.u8(static_cast<uint32_t>(c.icons.size()));
        for(const std::string& icon : c.icons)
            out.str(icon);
        out.str(c.parent);
    }
    return out.bytes();
}

std::string storeTransactionHistory(const SessionConfig& config, uint32_t page, uint32_t pages,
                                    const std::vector<StoreTransaction>& entries)
{
    ByteWriter out = record(253);
    // From 1097 on both numbers go out whole. Before that the page is cut to 16 bits and a flag
    // tells whether another page follows; pages count from zero, so page 0 of 2 gives 1 and page 1
    // of 2 gives 0.
    if(config.clientVersion > 1096)
        out.u32(page).u32(pages);
    else
        out.u16(page & 0xFFFF).u8(page + 1 < pages ? 1 : 0);
    out.u8(static_cast<uint32_t>(entries.size()));
    for(const StoreTransaction& e : entries)
        out.u16(e.time).u8(e.type).u32(e.change).str(e.productName);
    return out.bytes();
}

std::string storePurchase(const std::string& message)
{
    return record(254).u8(0).str(message).u32(0).u32(0).bytes();
}

} // namespace fgs::records
