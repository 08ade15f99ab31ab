// The server messages of speech, status and game texts, the chat channels and the editable texts
// and lists of items and doors.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <client/game/messagemodes.h>
#include <client/map/map.h>
#include <client/objects/animatedtext.h>
#include <client/objects/item.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

namespace {

bool has(Qzc::GameFeature feature)
{
    return g_game.getFeature(feature);
}

// The array length N is deduced from the argument, so a mode list can grow or shrink without a
// separate count to keep in step.
template<std::size_t N>
bool oneOf(int mode, const int (&modes)[N])
{
    for(int each : modes)
        if(each == mode)
            return true;
    return false;
}

// Gives up on a message whose layout cannot be told from its mode. The exception leaves the parse
// method at once, so no text of that message reaches g_game.
[[noreturn]] void unknownMode(int mode)
{
    stdext::throw_exception(stdext::format("unknown message mode %d", mode));
}

// A number shown rising from a map position, as the damage and healing texts are.
void addRisingNumber(const Position& position, uint32 value, int color)
{
    AnimatedTextPtr text(new AnimatedText);
    text->setColor(color);
    text->setText(std::to_string(value));
    g_map.addThing(text, position, -1);
}

// Joined or invited player names of a channel: read so that the message stays in step.
void dropNameList(const InputMessagePtr& msg)
{
    const int count = msg->getU16();
    for(int i = 0; i < count; ++i)
        g_game.formatCreatureName(msg->getString());
}

} // namespace

// Reads the fields strictly in wire order and hands them on in one call. The date stays empty when
// the WriterAndDate feature is off.
void ProtocolGame::parseEditText(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    int itemId;
    // Above version 1009 a whole item stands here and getItem has to consume all of it, though
    // only its id is kept. Up to 1009 it is a bare two-byte id. The wrong branch would shift every
    // field after it.
    if(g_game.getClientVersion() > 1009)
        itemId = getItem(msg, 0)->getId();
    else
        itemId = msg->getU16();
    const int maxLength = msg->getU16();
    const std::string text = msg->getString();
    const std::string writer = msg->getString();
    std::string date;
    if(has(Qzc::WriterAndDate))
        date = msg->getString();
    g_game.processEditText(id, itemId, maxLength, text, writer, date);
}

void ProtocolGame::parseEditList(const InputMessagePtr& msg)
{
    // The door id comes first on the wire, although processEditList takes it second.
    const int doorId = msg->getU8();
    const uint32 id = msg->getU32();
    const std::string text = msg->getString();
    g_game.processEditList(id, doorId, text);
}

// The translated mode decides what stands between the mode byte and the text: a position for mode
// 9, a two-byte channel id for mode 7, four dropped bytes for mode 47, nothing for mode 4. The
// four lists share no number, so the order of the tests does not matter. A mode in none of them
// throws, because the start of its text is unknown.
void ProtocolGame::parseTalk(const InputMessagePtr& msg)
{
    static constexpr int kPositionModes[] = {1, 2, 3, 9, 11, 34, 35, 43, 44, 51};
    static constexpr int kChannelModes[] = {6, 7, 8, 13};
    static constexpr int kPlainModes[] = {4, 10, 12, 14, 48, 49};
    static constexpr int kStatementModes[] = {47};

    // Read only to get past it; the value is not used.
    if(has(Qzc::TalkStatementId))
        msg->getU32();
    const std::string name = getCreatureName(msg);
    const int level = has(Qzc::TalkSpeakerLevel) ? msg->getU16() : 0;
    const int mode = translateMessageModeFromServer(msg->getU8());
    // Modes that carry no channel or no position pass these initial values on to processTalk.
    int channelId = 0;
    Position position;
    if(oneOf(mode, kPositionModes))
        position = getPosition(msg);
    else if(oneOf(mode, kChannelModes))
        channelId = msg->getU16();
    else if(oneOf(mode, kStatementModes))
        msg->getU32();
    else if(!oneOf(mode, kPlainModes))
        unknownMode(mode);
    const std::string text = msg->getString();
    g_game.processTalk(name, level, mode, text, channelId, position);
}

void ProtocolGame::parseChannelList(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    std::vector<std::tuple<int, std::string>> channels;
    for(int i = 0; i < count; ++i) {
        // The id gets its own statement because C++ does not fix the order in which function
        // arguments are evaluated, and the id must be read before the name.
        const int id = msg->getU16();
        channels.emplace_back(id, msg->getString());
    }
    g_game.processChannelList(channels);
}

void ProtocolGame::parseOpenChannel(const InputMessagePtr& msg)
{
    const int channelId = msg->getU16();
    const std::string name = msg->getString();
    // Two name lists follow each other here. Both have to be consumed, though neither is passed
    // on.
    if(has(Qzc::ChannelMemberLists)) {
        dropNameList(msg);
        dropNameList(msg);
    }
    g_game.processOpenChannel(channelId, name);
}

void ProtocolGame::parseOpenPrivateChannel(const InputMessagePtr& msg)
{
    g_game.processOpenPrivateChannel(getCreatureName(msg));
}

void ProtocolGame::parseRuleViolationChannel(const InputMessagePtr& msg)
{
    g_game.processRuleViolationChannel(msg->getU16());
}

void ProtocolGame::parseRuleViolationRemove(const InputMessagePtr& msg)
{
    g_game.processRuleViolationRemove(msg->getString());
}

void ProtocolGame::parseRuleViolationCancel(const InputMessagePtr& msg)
{
    g_game.processRuleViolationCancel(msg->getString());
}

void ProtocolGame::parseRuleViolationLock(const InputMessagePtr&)
{
    g_game.processRuleViolationLock();
}

void ProtocolGame::parseOpenOwnPrivateChannel(const InputMessagePtr& msg)
{
    const int channelId = msg->getU16();
    g_game.processOpenOwnPrivateChannel(channelId, msg->getString());
}

void ProtocolGame::parseCloseChannel(const InputMessagePtr& msg)
{
    g_game.processCloseChannel(msg->getU16());
}

// Some modes put numbers or a channel id before the text. Unlike in parseTalk, a mode in none of
// the lists is taken to have no extra field, and only kNoClientMode throws.
void ProtocolGame::parseTextMessage(const InputMessagePtr& msg)
{
    static constexpr int kTwoValueModes[] = {21, 22, 25};
    static constexpr int kOneValueModes[] = {23, 24, 26, 27, 41};
    static constexpr int kChannelModes[] = {6, 31, 32, 33};

    const int mode = translateMessageModeFromServer(msg->getU8());
    // The numbers go on the map only once the whole record has been read.
    std::vector<std::tuple<uint32, int>> numbers;
    Position position;
    if(oneOf(mode, kTwoValueModes)) {
        position = getPosition(msg);
        for(int i = 0; i < 2; ++i) {
            const uint32 value = msg->getU32();
            const int color = msg->getU8();
            // A zero half of the pair is left out, so the values 120 and 0 show a single number.
            // Its colour byte has been read by then either way.
            if(value != 0)
                numbers.emplace_back(value, color);
        }
    } else if(oneOf(mode, kOneValueModes)) {
        position = getPosition(msg);
        // A single value is kept even when it is zero.
        const uint32 value = msg->getU32();
        numbers.emplace_back(value, msg->getU8());
    } else if(oneOf(mode, kChannelModes)) {
        // The channel id is skipped, as processTextMessage takes only the mode and the text.
        msg->getU16();
    } else if(mode == MessageModes::kNoClientMode) {
        unknownMode(mode);
    }
    const std::string text = msg->getString();
    for(const auto& [value, color] : numbers)
        addRisingNumber(position, value, color);
    g_game.processTextMessage(mode, text);
}

// Consumes the record field by field and passes nothing on to g_game.
void ProtocolGame::parseChannelEvent(const InputMessagePtr& msg)
{
    msg->getU16();
    getCreatureName(msg);
    msg->getU8();
}
