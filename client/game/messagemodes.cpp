/*
 * Translates message modes between the client's numbers and the bytes on the wire. The free
 * functions at the end work on the one global table, which build must fill for the protocol
 * version before a lookup can succeed. Versions 760 to 899 copy a column of explicit rows, and
 * later ones are filled as ranges with a shift. Both directions read the same map, by key when
 * sending and by a search through the values when receiving.
 */
#include <client/game/messagemodes.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>

MessageModes g_messageModes ZX_SINGLETON_ORDER(MessageModes);
static SingletonMark s_messageModesMark ZX_SINGLETON_ORDER(MessageModes)("message modes");

namespace {

constexpr int kNone = -1;

// The three older generations give each mode its own byte: client mode, then the byte for
// 760-839, 840-860 and 861-899 (-1: no entry).
struct ExplicitRow
{
    uint8_t mode;
    int wire[3];
};

constexpr ExplicitRow kExplicitRows[] = {
    {0, {0, 0, 0}},      {1, {1, 1, 1}},       {2, {2, 2, 2}},       {3, {3, 3, 3}},          {4, {4, 6, 6}},
    {5, {4, 6, 6}},      {6, {kNone, 8, 8}},   {7, {5, 7, 7}},       {8, {12, 15, 12}},       {10, {kNone, kNone, 5}},
    {11, {kNone, 4, 4}}, {12, {9, 12, 9}},     {13, {10, 13, 10}},   {14, {11, 14, 11}},      {15, {11, 14, 11}},
    {16, {20, 23, 17}},  {17, {18, 21, 15}},   {18, {19, 22, 16}},   {19, {23, 26, 20}},      {20, {22, 25, 19}},
    {28, {21, 24, 18}},  {43, {17, 20, 14}},   {44, {16, 19, 13}},   {45, {25, 18, 22}},      {46, {24, 27, 21}},
    {47, {6, 9, kNone}}, {48, {7, 10, kNone}}, {49, {8, 11, kNone}}, {51, {kNone, 5, kNone}},
};

int explicitColumn(int protocolVersion)
{
    if(protocolVersion < 760)
        return kNone;
    if(protocolVersion < 840)
        return 0;
    if(protocolVersion <= 860)
        return 1;
    return protocolVersion < 900 ? 2 : kNone;
}

} // namespace

void MessageModes::mapRange(int first, int last, int shift)
{
    for(int mode = first; mode <= last; ++mode)
        m_wireByMode[static_cast<uint8_t>(mode)] = static_cast<uint8_t>(mode + shift);
}

void MessageModes::build(int protocolVersion)
{
    m_wireByMode.clear();
    // The table stays empty below 760, so every lookup then reports no mode.
    if(protocolVersion < 760)
        return;
    if(protocolVersion < 900) {
        // The version is between 760 and 899 here, so the column is 0, 1 or 2 and safe to use as
        // an index.
        const int column = explicitColumn(protocolVersion);
        for(const ExplicitRow& row : kExplicitRows)
            if(row.wire[column] != kNone)
                m_wireByMode[row.mode] = static_cast<uint8_t>(row.wire[column]);
        return;
    }
    if(protocolVersion <= 1035) {
        mapRange(0, 42, 0);
        return;
    }
    if(protocolVersion <= 1054) {
        mapRange(0, 10, 0);
        // From 11 on, each mode moves up by one: 11 is sent as 12 and 42 as 43, leaving byte 11
        // unused.
        mapRange(11, 42, 1);
        return;
    }
    mapRange(0, 9, 0);
    mapRange(10, 18, 1);
    // The two shifts leave bytes 10 and 20 free, since 9 stays 9, 10 becomes 11, 18 becomes 19 and
    // 19 becomes 21. Modes 51 and 50 fill these gaps.
    mapRange(19, 40, 2);
    m_wireByMode[50] = 20;
    m_wireByMode[51] = 10;
    if(protocolVersion >= 1094)
        m_wireByMode[41] = 43;
}

uint8_t MessageModes::fromServer(uint8_t wireMode) const
{
    // The map is ordered by client mode, so a shared byte yields the lowest: in 760 byte 4 serves
    // modes 4 and 5 and reads back as 4.
    for(const auto& [mode, wire] : m_wireByMode)
        if(wire == wireMode)
            return mode;
    return kNoClientMode;
}

int MessageModes::toServer(int clientMode) const
{
    // The range is checked before narrowing, as 256 would otherwise wrap to mode 0.
    if(clientMode < 0 || clientMode > kLastClientMode)
        return -1;
    auto it = m_wireByMode.find(static_cast<uint8_t>(clientMode));
    return it == m_wireByMode.end() ? -1 : it->second;
}

void buildMessageModesMap(int protocolVersion)
{
    g_messageModes.build(protocolVersion);
}

uint8_t translateMessageModeFromServer(uint8_t wireMode)
{
    return g_messageModes.fromServer(wireMode);
}

int translateMessageModeToServer(int clientMode)
{
    return g_messageModes.toServer(clientMode);
}
