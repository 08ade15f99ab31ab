/*
 * Writes the records for talk, channels, editable texts and text messages. Each builder appends
 * its fields behind the opcode and returns the bytes. Features and version decide some fields,
 * while talk and textMessage also take a choice from the caller that picks the block between mode
 * and text. Neither checks that this choice suits the mode, so the caller must set the two as a
 * pair.
 */
#include <tools/net/fakegameserver/talkrecords.h>

#include <tools/net/fakegameserver/bytes.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace fgs::records {

namespace {

constexpr int kChannelMembers = 11;
constexpr int kStatementId = 45;
constexpr int kSpeakerLevel = 46;
constexpr int kWriterAndDate = 51;

ByteWriter record(uint8_t opcode)
{
    ByteWriter out;
    out.u8(opcode);
    return out;
}

void names(ByteWriter& out, const std::vector<std::string>& list)
{
    // The count goes first as a uint16, so an empty list still writes a count of 0.
    out.u16(static_cast<uint32_t>(list.size()));
    for(const std::string& name : list)
        out.str(name);
}

void position(ByteWriter& out, const WorldPosition& p)
{
    out.pos(p.x, p.y, p.z);
}

} // namespace

std::string editText(const SessionConfig& config, uint32_t id, const WorldItem& item, uint16_t maxLength,
                     const std::string& text, const std::string& writer, const std::string& date)
{
    ByteWriter out = record(150);
    out.u32(id);
    // Versions from 1010 on get the full item description, older ones just the item's id.
    if(config.clientVersion > 1009)
        out.raw(itemDescription(config, item));
    else
        out.u16(item.id);
    out.u16(maxLength).str(text).str(writer);
    if(config.has(kWriterAndDate))
        out.str(date);
    return out.bytes();
}

std::string editList(uint8_t doorId, uint32_t id, const std::string& text)
{
    return record(151).u8(doorId).u32(id).str(text).bytes();
}

std::string talk(const SessionConfig& config, const Talk& t)
{
    ByteWriter out = record(170);
    if(config.has(kStatementId))
        out.u32(t.statementId);
    out.str(t.name);
    if(config.has(kSpeakerLevel))
        out.u16(t.level);
    out.u8(t.mode);
    // With the feature for statement ids on and Statement chosen, the id goes out twice, once
    // before the name and once here. None leaves nothing between mode and text.
    switch(t.fields) {
    case Talk::Speaker: position(out, t.position); break;
    case Talk::Channel: out.u16(t.channelId); break;
    case Talk::Statement: out.u32(t.statementId); break;
    case Talk::None: break;
    }
    return out.str(t.text).bytes();
}

std::string channelList(const std::vector<std::pair<uint16_t, std::string>>& channels)
{
    ByteWriter out = record(171);
    // The count has one byte, so the list may hold at most 255 channels.
    out.u8(static_cast<uint32_t>(channels.size()));
    for(const auto& [id, name] : channels)
        out.u16(id).str(name);
    return out.bytes();
}

std::string openChannel(const SessionConfig& config, uint16_t id, const std::string& name,
                        const std::vector<std::string>& joined, const std::vector<std::string>& invited)
{
    ByteWriter out = record(172);
    out.u16(id).str(name);
    // Both lists go together, joined before invited; without the feature the record ends after the
    // name.
    if(config.has(kChannelMembers)) {
        names(out, joined);
        names(out, invited);
    }
    return out.bytes();
}

std::string openPrivateChannel(const std::string& name)
{
    return record(173).str(name).bytes();
}

std::string ruleViolationChannel(uint16_t id)
{
    return record(174).u16(id).bytes();
}

std::string ruleViolationRemove(const std::string& name)
{
    return record(175).str(name).bytes();
}

std::string ruleViolationCancel(const std::string& name)
{
    return record(176).str(name).bytes();
}

std::string ruleViolationLock()
{
    return record(177).bytes();
}

std::string openOwnPrivateChannel(uint16_t id, const std::string& name)
{
    return record(178).u16(id).str(name).bytes();
}

std::string closeChannel(uint16_t id)
{
    return record(179).u16(id).bytes();
}

std::string textMessage(const TextMessage& m)
{
    ByteWriter out = record(180);
    out.u8(m.mode);
    // After the position come a uint32 and a color byte per value, so OneValue adds five bytes
    // there and TwoValues ten. Channel sends an id in place of the position.
    switch(m.fields) {
    case TextMessage::TwoValues:
        position(out, m.position);
        out.u32(m.values[0]).u8(m.colors[0]).u32(m.values[1]).u8(m.colors[1]);
        break;
    case TextMessage::OneValue:
        position(out, m.position);
        out.u32(m.values[0]).u8(m.colors[0]);
        break;
    case TextMessage::Channel: out.u16(m.channelId); break;
    case TextMessage::None: break;
    }
    return out.str(m.text).bytes();
}

std::string channelEvent(uint16_t channelId, const std::string& name, uint8_t type)
{
    return record(243).u16(channelId).str(name).u8(type).bytes();
}

} // namespace fgs::records
