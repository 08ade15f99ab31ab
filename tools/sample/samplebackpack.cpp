/*
 * Shows the player's backpack as a container window, with contents fixed at construction. The
 * login message puts the backpack in its inventory slot; a later use of that slot sends the
 * contents under the index the client chose, and m_open remembers that index so that a close is
 * answered once.
 */
#include <tools/sample/samplebackpack.h>

#include <algorithm>
#include <string>

#include <tools/net/fakegameserver/containerrecords.h>
#include <tools/sample/sampleworld.h>

namespace rec = fgs::records;

namespace {

// Inventory things are at x 65535, the slot as y.
constexpr int kInventoryX = 65535;
// The client opens at most this many containers.
constexpr uint32_t kContainerLimit = 16;

} // namespace

SampleBackpack::SampleBackpack(SampleStage& stage) : m_stage(stage), m_item(sampleworld::kBackpackId)
{
    // The contents by slot; a stackable kind carries its count on the wire.
    std::vector<sampleworld::BackpackItem> contents = sampleworld::backpackContents();
    // m_items keeps no slot numbers, so the order made here is what is left of them in the
    // container record.
    std::sort(contents.begin(), contents.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    for(const sampleworld::BackpackItem& item : contents)
        m_items.emplace_back(item.id, item.id == sampleworld::kCoinId ? item.count : -1);
}

void SampleBackpack::sendLogin()
{
    m_stage.send(rec::inventoryItem(m_stage.config(), kSlot, m_item));
}

void SampleBackpack::use(const fgs::WorldPosition& position, uint32_t itemId, uint32_t containerIndex)
{
    // The limit on the index also keeps the cast to uint8_t below from losing bits.
    if(position.x != kInventoryX || position.y != kSlot || itemId != m_item.id || containerIndex >= kContainerLimit)
        return;
    rec::OpenContainer container;
    container.id = static_cast<uint8_t>(containerIndex);
    container.item = m_item;
    container.name = "backpack";
    container.capacity = kCapacity;
    container.items = m_items;
    m_stage.send(rec::openContainer(m_stage.config(), container));
    // A second use with the same index sends the container again but leaves one entry here.
    m_open.insert(containerIndex);
    m_stage.log("backpack opened as container " + std::to_string(containerIndex) + " with " +
                std::to_string(m_items.size()) + " items");
}

void SampleBackpack::close(uint32_t containerIndex)
{
    // erase returns 0 for an index that is not open, so such a close sends and logs nothing.
    if(m_open.erase(containerIndex) == 0)
        return;
    m_stage.send(rec::closeContainer(static_cast<uint8_t>(containerIndex)));
    m_stage.log("container " + std::to_string(containerIndex) + " closed");
}
