#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <tools/net/fakegameserver/worldmodel.h>
#include <tools/sample/samplestage.h>

// The player's backpack: in inventory slot 3 from the login, opened as a container with its
// items when the client uses it there, and closed again on request.
class SampleBackpack
{
public:
    static constexpr uint8_t kSlot = 3;
    static constexpr uint8_t kCapacity = 20;

    explicit SampleBackpack(SampleStage& stage);

    void sendLogin();
    // A use of the thing at the position with the client id; the index is the container the
    // client would open it as.
    void use(const fgs::WorldPosition& position, uint32_t itemId, uint32_t containerIndex);
    void close(uint32_t containerIndex);

private:
    SampleStage& m_stage;
    fgs::WorldItem m_item;
    std::vector<fgs::WorldItem> m_items;
    std::set<uint32_t> m_open;
};
