#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/worldmodel.h>

// Builders of the container, inventory and trade records (opcodes 110 to 114, 120 to 127). Each
// returns one record, opcode first, shaped by the session's version and features; items are
// written as itemDescription writes them.
namespace fgs::records {

struct OpenContainer
{
    uint8_t id = 0;
    WorldItem item{2861};
    std::string name = "bag";
    uint8_t capacity = 8;
    bool hasParent = false;
    // The paging fields, on the wire with their feature.
    bool unlocked = true;
    bool hasPages = false;
    uint16_t size = 0;
    uint16_t firstIndex = 0;
    std::vector<WorldItem> items;
};
std::string openContainer(const SessionConfig& config, const OpenContainer& container);
// The rune pouch's slots: an item of id 0 is an empty slot. The header is written as given, so
// that bad headers can be sent too.
std::string openRunePouch(const SessionConfig& config, const OpenContainer& header,
                          const std::vector<WorldItem>& slots);
std::string closeContainer(uint8_t id);
// The slot goes on the wire with the paging feature.
std::string containerAddItem(const SessionConfig& config, uint8_t id, uint16_t slot, const WorldItem& item);
std::string containerUpdateItem(const SessionConfig& config, uint8_t id, uint16_t slot, const WorldItem& item);
// With paging, the item that moves into view follows; an id of 0 is none.
std::string containerRemoveItem(const SessionConfig& config, uint8_t id, uint16_t slot, const WorldItem& lastItem = {});
std::string inventoryItem(const SessionConfig& config, uint8_t slot, const WorldItem& item);
std::string removeInventoryItem(uint8_t slot);

struct NpcTradeEntry
{
    uint16_t id = 0;
    uint8_t countOrSubType = 1;
    std::string name;
    uint32_t weight = 0;
    uint32_t buyPrice = 0;
    uint32_t sellPrice = 0;
};
std::string openNpcTrade(const SessionConfig& config, const std::string& npcName,
                         const std::vector<NpcTradeEntry>& entries);
// (client id, amount) pairs.
std::string playerGoods(const SessionConfig& config, uint64_t money,
                        const std::vector<std::pair<uint16_t, uint16_t>>& goods);
std::string closeNpcTrade();
std::string ownTrade(const SessionConfig& config, const std::string& name, const std::vector<WorldItem>& items);
std::string counterTrade(const SessionConfig& config, const std::string& name, const std::vector<WorldItem>& items);
std::string closeTrade();

} // namespace fgs::records
