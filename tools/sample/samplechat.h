#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <tools/sample/samplestage.h>

// The player's talk on the sample server: says, whispers and yells echoed from the player's
// position, channel talk echoed on its channel, private messages answered by their receiver,
// the channel list and the opening of channels. A said command runs instead of being echoed.
class SampleChat
{
public:
    // The wire modes of version 860.
    static constexpr uint8_t kSay = 1;
    static constexpr uint8_t kWhisper = 2;
    static constexpr uint8_t kYell = 3;
    static constexpr uint8_t kPrivate = 6;
    static constexpr uint8_t kChannel = 7;

    SampleChat(SampleStage& stage, std::function<fgs::WorldPosition()> playerPosition);

    static const std::vector<std::pair<uint16_t, std::string>>& channels();

    void addCommand(const std::string& text, std::function<void()> action);
    // A decoded talk line: "150 talk <mode> ...".
    void talk(const std::string& line);
    void requestChannels();
    void joinChannel(uint32_t id);
    void openPrivateChannel(const std::string& name);

private:
    void echo(uint8_t mode, const std::string& text);
    void echoOnChannel(uint32_t channelId, const std::string& text);
    void answerPrivate(const std::string& receiver, const std::string& text);

    SampleStage& m_stage;
    std::function<fgs::WorldPosition()> m_playerPosition;
    std::map<std::string, std::function<void()>> m_commands;
};
