#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/worldmodel.h>

// Builders of the speech, text and channel records (opcodes 150, 151, 170 to 180, 243). Each
// returns one record, opcode first, shaped by the session's version and features. Modes are
// wire bytes; what follows a mode is named by the caller, since the server keeps no table of
// the client's modes.
namespace fgs::records {

// The item goes on the wire whole above version 1009, else as its id.
std::string editText(const SessionConfig& config, uint32_t id, const WorldItem& item, uint16_t maxLength,
                     const std::string& text, const std::string& writer, const std::string& date);
std::string editList(uint8_t doorId, uint32_t id, const std::string& text);

struct Talk
{
    enum Fields { None, Speaker, Channel, Statement };
    uint32_t statementId = 1;
    std::string name;
    uint16_t level = 1;
    uint8_t mode = 1;
    Fields fields = Speaker;
    WorldPosition position;
    uint16_t channelId = 0;
    std::string text;
};
std::string talk(const SessionConfig& config, const Talk& talk);
std::string channelList(const std::vector<std::pair<uint16_t, std::string>>& channels);
// The member lists go on the wire with their feature.
std::string openChannel(const SessionConfig& config, uint16_t id, const std::string& name,
                        const std::vector<std::string>& joined = {}, const std::vector<std::string>& invited = {});
std::string openPrivateChannel(const std::string& name);
std::string ruleViolationChannel(uint16_t id);
std::string ruleViolationRemove(const std::string& name);
std::string ruleViolationCancel(const std::string& name);
std::string ruleViolationLock();
std::string openOwnPrivateChannel(uint16_t id, const std::string& name);
std::string closeChannel(uint16_t id);

struct TextMessage
{
    enum Fields { None, Channel, OneValue, TwoValues };
    uint8_t mode = 19;
    Fields fields = None;
    WorldPosition position;
    uint16_t channelId = 0;
    uint32_t values[2] = {0, 0};
    uint8_t colors[2] = {0, 0};
    std::string text;
};
std::string textMessage(const TextMessage& message);
std::string channelEvent(uint16_t channelId, const std::string& name, uint8_t type);

} // namespace fgs::records
