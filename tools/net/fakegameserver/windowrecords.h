#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/worldmodel.h>

// Builders of the VIP, quest, window, dialog and store records and of the two lists the client
// only reads (opcodes 158, 200, 210 to 212, 220, 221, 224, 240, 241, 244, 245, 250 to 254).
// Each returns one record, opcode first, shaped by the session's version and features.
namespace fgs::records {

std::string ignoredByteList(const SessionConfig& config, const std::vector<uint8_t>& bytes);

struct OutfitWindow
{
    WorldCreature current; // its look is the current outfit
    // With the new outfit list: (look type, name, addons).
    std::vector<std::tuple<uint16_t, std::string, uint8_t>> outfits;
    // Without it: a range of look types.
    uint16_t first = 128;
    uint16_t last = 134;
    std::vector<std::pair<uint16_t, std::string>> mounts;
};
std::string outfitWindow(const SessionConfig& config, const OutfitWindow& window);

struct Vip
{
    uint32_t id = 0;
    std::string name;
    std::string description;
    uint32_t icon = 0;
    bool notifyLogin = false;
    uint8_t status = 1;
};
std::string vipAdd(const SessionConfig& config, const Vip& vip);
std::string vipState(const SessionConfig& config, uint32_t id, uint8_t status);
std::string vipLogout(uint32_t id);
std::string tutorialHint(uint8_t id);
std::string automapFlag(const SessionConfig& config, const WorldPosition& position, uint8_t icon,
                        const std::string& description, bool remove);
std::string storeError(uint8_t type, const std::string& message);
// (id, name, completed)
std::string questLog(const std::vector<std::tuple<uint16_t, std::string, bool>>& quests);
// (name, description)
std::string questLine(uint16_t questId, const std::vector<std::pair<std::string, std::string>>& missions);
// (client id, count or subtype, description)
std::string itemInfo(const std::vector<std::tuple<uint16_t, uint8_t, std::string>>& entries);
std::string ignoredEntryList(const std::vector<std::tuple<uint16_t, uint8_t, uint16_t>>& entries);

struct ModalDialog
{
    uint32_t id = 0;
    std::string title;
    std::string message;
    std::vector<std::pair<std::string, uint8_t>> buttons; // (text, id)
    std::vector<std::pair<std::string, uint8_t>> choices;
    uint8_t firstButton = 0;  // the enter button
    uint8_t secondButton = 0; // the escape button
    uint8_t priority = 0;
};
// Above version 970 the second default button goes first.
std::string modalDialog(const SessionConfig& config, const ModalDialog& dialog);

struct StoreCategory
{
    std::string name;
    std::string description;
    uint8_t highlight = 0;
    std::vector<std::string> icons;
    std::string parent;
};
// The balance goes on the wire when hasBalance.
std::string store(const SessionConfig& config, bool hasBalance, const std::vector<StoreCategory>& categories);

struct StoreTransaction
{
    uint16_t time = 0;
    uint8_t type = 0;
    uint32_t change = 0;
    std::string productName;
};
std::string storeTransactionHistory(const SessionConfig& config, uint32_t page, uint32_t pages,
                                    const std::vector<StoreTransaction>& entries);
std::string storePurchase(const std::string& message);

} // namespace fgs::records
