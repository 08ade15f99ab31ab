/*
 * Turns the client's decoded talk lines into the records a game server would send back. talk()
 * picks a branch by mode, cuts the text out of the raw line by character offset, since texts can
 * hold spaces, and passes it to an echo or to a private answer. A line that does not fit its
 * mode's shape is dropped without a reply. Commands have to be registered with addCommand before
 * they are said.
 */
#include <tools/sample/samplechat.h>

#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/sample/sampleplayer.h>
#include <tools/sample/samplelines.h>

namespace rec = fgs::records;

namespace {

// The default covers kSay, the one other mode that echo() is called with.
const char* modeName(uint8_t mode)
{
    switch(mode) {
    case SampleChat::kWhisper: return "whisper";
    case SampleChat::kYell: return "yell";
    default: return "say";
    }
}

std::string quote(const std::string& text)
{
    // Appended rather than a literal plus a temporary, which GCC 12 warns about wrongly.
    std::string quoted = "\"";
    quoted += samplelines::printable(text);
    quoted += '"';
    return quoted;
}

} // namespace

// The position is asked for at each echo, so speech appears where the player stands at that
// moment.
SampleChat::SampleChat(SampleStage& stage, std::function<fgs::WorldPosition()> playerPosition)
    : m_stage(stage), m_playerPosition(std::move(playerPosition))
{}

const std::vector<std::pair<uint16_t, std::string>>& SampleChat::channels()
{
    static const std::vector<std::pair<uint16_t, std::string>> list = {{1, "Village"}, {2, "Help"}};
    return list;
}

void SampleChat::addCommand(const std::string& text, std::function<void()> action)
{
    // Registering the same text again replaces its action.
    m_commands[text] = std::move(action);
}

void SampleChat::talk(const std::string& line)
{
    const std::vector<std::string> words = samplelines::words(line);
    // Four words at least, so that words[3] can be read in the branches below.
    if(words.size() < 4 || words[1] != "talk")
        return;
    const std::optional<uint32_t> mode = samplelines::number(words[2]);
    if(!mode)
        return;
    // "150 talk <mode> " is followed by the fields of the mode's shape.
    const size_t fields = words[0].size() + words[1].size() + words[2].size() + 3;
    if(*mode == kSay || *mode == kWhisper || *mode == kYell) {
        const std::optional<std::string> text = samplelines::quoted(line, fields);
        if(!text)
            return;
        // The whole text has to match, case included. A command that is whispered or yelled is
        // echoed like other text.
        const auto command = m_commands.find(*text);
        if(*mode == kSay && command != m_commands.end())
            command->second();
        else
            echo(static_cast<uint8_t>(*mode), *text);
    } else if(*mode == kChannel && words[3] == "channel" && words.size() >= 6) {
        const std::optional<uint32_t> channel = samplelines::number(words[4]);
        // The offset is that of the opening quote: in 150 talk 7 channel 1 "hi" fields is 11, and
        // 7 + 1 + 2 more gives 21.
        const std::optional<std::string> text =
            samplelines::quoted(line, fields + words[3].size() + words[4].size() + 2);
        if(channel && text)
            echoOnChannel(*channel, *text);
    } else if(*mode == kPrivate && words[3] == "to") {
        // "to "<receiver>" "<text>"": the receiver ends at the first quote, space, quote.
        const std::optional<std::string> both = samplelines::quoted(line, fields + 3);
        // With Brom" "hi between the outer quotes, split is 4 and the text starts at 7. A later
        // quote, space, quote stays part of the text.
        const size_t split = both ? both->find("\" \"") : std::string::npos;
        if(split != std::string::npos)
            answerPrivate(both->substr(0, split), both->substr(split + 3));
    }
}

void SampleChat::requestChannels()
{
    m_stage.send(rec::channelList(channels()));
    m_stage.log("channels listed");
}

void SampleChat::joinChannel(uint32_t id)
{
    // An id that is not in the list matches nothing and gets no answer. The 16-bit ids are widened
    // for the comparison, so 65537 is not taken for channel 1.
    for(const auto& [channelId, name] : channels()) {
        if(channelId == id) {
            m_stage.send(rec::openChannel(m_stage.config(), channelId, name));
            m_stage.log("channel " + std::to_string(id) + " opened");
        }
    }
}

void SampleChat::openPrivateChannel(const std::string& name)
{
    if(!name.empty())
        m_stage.send(rec::openPrivateChannel(name));
}

void SampleChat::echo(uint8_t mode, const std::string& text)
{
    rec::Talk talk;
    talk.name = SamplePlayer::kName;
    talk.mode = mode;
    talk.fields = rec::Talk::Speaker;
    talk.position = m_playerPosition();
    talk.text = text;
    m_stage.send(rec::talk(m_stage.config(), talk));
    m_stage.log(std::string("echo ") + modeName(mode) + " " + quote(text));
}

void SampleChat::echoOnChannel(uint32_t channelId, const std::string& text)
{
    for(const auto& channel : channels()) {
        if(channel.first != channelId)
            continue;
        rec::Talk talk;
        talk.name = SamplePlayer::kName;
        talk.mode = kChannel;
        talk.fields = rec::Talk::Channel;
        talk.channelId = channel.first;
        talk.text = text;
        m_stage.send(rec::talk(m_stage.config(), talk));
        m_stage.log("echo channel " + std::to_string(channelId) + " " + quote(text));
    }
}

void SampleChat::answerPrivate(const std::string& receiver, const std::string& text)
{
    if(receiver.empty())
        return;
    rec::Talk talk;
    talk.name = receiver;
    talk.mode = kPrivate;
    // The answer comes under the receiver's name and carries neither a position nor a channel.
    talk.fields = rec::Talk::None;
    talk.text = "You wrote: " + text;
    m_stage.send(rec::talk(m_stage.config(), talk));
    m_stage.log("private to " + quote(receiver) + ": " + quote(text));
}
