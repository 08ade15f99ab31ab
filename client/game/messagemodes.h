#pragma once

#include <cstdint>
#include <map>

// The message modes of speech and text messages: the client numbers them 0 to 51, the byte on
// the wire depends on the server generation. One process-wide table, rebuilt whenever the
// protocol version is set, maps each client mode to its wire byte.
class MessageModes
{
public:
    static constexpr int kLastClientMode = 51;
    static constexpr uint8_t kNoClientMode = 255;

    // Clears the table and fills it for the protocol version.
    void build(int protocolVersion);
    // The lowest client mode sent as this byte; 255 when none is.
    uint8_t fromServer(uint8_t wireMode) const;
    // The byte a client mode is sent as; -1 when it has none.
    int toServer(int clientMode) const;

private:
    void mapRange(int first, int last, int shift);

    std::map<uint8_t, uint8_t> m_wireByMode;
};

extern MessageModes g_messageModes;

void buildMessageModesMap(int protocolVersion);
uint8_t translateMessageModeFromServer(uint8_t wireMode);
int translateMessageModeToServer(int clientMode);
