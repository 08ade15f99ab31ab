// The server events of the running game: each changes the session where the event calls for it
// and raises the g_game Lua event of its name, records going to Lua as 1-based arrays.
#include <client/game/game.h>

#include <client/game/gameevent.h>
#include <client/game/unjustifiedpointsluacasts.h>
#include <client/map/positionluacasts.h>
#include <client/objects/container.h>
#include <client/objects/localplayer.h>
#include <client/objects/outfit.h>
#include <client/objects/outfitluacasts.h>
#include <framework/lua/luainterface.h>

// Null comes back both when no player is set and when the held object is not a LocalPlayer, so
// callers test the result before using it.
LocalPlayer* Game::localPlayer() const
{
    return dynamic_cast<LocalPlayer*>(m_localPlayer.get());
}

// The dead mark is set and the walk stopped before Lua hears of it, so an onDeath handler already
// finds the session in its new state. resetGameStates clears the mark again.
void Game::processDeath(int deathType, int penalty)
{
    m_dead = true;
    // A death can be reported while no player is set; the event is still raised then.
    if(m_localPlayer)
        m_localPlayer->stopWalk();
    raiseGameEvent("onDeath", deathType, penalty);
}

void Game::processGMActions(const std::vector<uint8>& actions)
{
    m_gmActions = actions;
    // The bytes are widened to int because uint8 is a character type; a list of bytes 1, 0, 255
    // reaches Lua as those three numbers, in the same order.
    std::vector<int> values(actions.begin(), actions.end());
    raiseGameEvent("onGMActions", values);
}

// Nothing is stored here, so text that no handler picks up is gone.
void Game::processTextMessage(int mode, const std::string& text)
{
    raiseGameEvent("onTextMessage", mode, text);
}

void Game::processTalk(const std::string& name, int level, int mode, const std::string& text, int channelId,
                       const Position& position)
{
    raiseGameEvent("onTalk", name, level, mode, text, channelId, position);
}

// The session keeps no list of open channels: the open and close events are passed straight on,
// and a script that needs the current set has to build it from them.
void Game::processOpenChannel(int channelId, const std::string& name)
{
    raiseGameEvent("onOpenChannel", channelId, name);
}

void Game::processOpenPrivateChannel(const std::string& name)
{
    raiseGameEvent("onOpenPrivateChannel", name);
}

void Game::processOpenOwnPrivateChannel(int channelId, const std::string& name)
{
    raiseGameEvent("onOpenOwnPrivateChannel", channelId, name);
}

void Game::processCloseChannel(int channelId)
{
    raiseGameEvent("onCloseChannel", channelId);
}

void Game::processChannelList(const std::vector<std::tuple<int, std::string>>& channels)
{
    raiseGameEvent("onChannelList", channels);
}

void Game::processRuleViolationChannel(int channelId)
{
    raiseGameEvent("onRuleViolationChannel", channelId);
}

void Game::processRuleViolationRemove(const std::string& name)
{
    raiseGameEvent("onRuleViolationRemove", name);
}

void Game::processRuleViolationCancel(const std::string& name)
{
    raiseGameEvent("onRuleViolationCancel", name);
}

void Game::processRuleViolationLock()
{
    raiseGameEvent("onRuleViolationLock");
}

// An entry holds name, status, description, icon and login notice in that order, and
// processVipStateChange and editVip reach into it by index. A changed order here has to be carried
// over to both.
void Game::processVipAdd(uint32 id, const std::string& name, uint32 status, const std::string& description, int iconId,
                         bool notifyLogin)
{
    if(!hasVipRoom(id))
        return;
    // A known id is overwritten whole, so a repeated add refreshes the entry and raises onAddVip
    // once more.
    m_vips[id] = Vip(name, status, description, iconId, notifyLogin);
    raiseGameEvent("onAddVip", id, name, status, description, iconId, notifyLogin);
}

void Game::processVipStateChange(uint32 id, uint32 status)
{
    // The room test is needed for a mere state change too, since the lookup below adds an entry
    // when the id is not listed yet.
    if(!hasVipRoom(id))
        return;
    // Index 1 is the status; the other four values stay as they were, or blank for an entry made
    // just now.
    std::get<1>(m_vips[id]) = status;
    raiseGameEvent("onVipStateChange", id, status);
}

// Caps the list at kMaxVips without freezing it: when it is full, a listed id still passes and can
// be updated, while a new id is refused. With one place left, a new id is still taken.
bool Game::hasVipRoom(uint32 id) const
{
    return m_vips.size() < kMaxVips || m_vips.count(id) != 0;
}

void Game::processTutorialHint(int hintId)
{
    raiseGameEvent("onTutorialHint", hintId);
}

void Game::processAddAutomapFlag(const Position& pos, int icon, const std::string& message)
{
    raiseGameEvent("onAddAutomapFlag", pos, icon, message);
}

void Game::processRemoveAutomapFlag(const Position& pos, int icon, const std::string& message)
{
    raiseGameEvent("onRemoveAutomapFlag", pos, icon, message);
}

void Game::processOpenNpcTrade(const std::vector<std::tuple<ItemPtr, std::string, uint32, uint32, uint32>>& items)
{
    raiseGameEvent("onOpenNpcTrade", items);
}

void Game::processPlayerGoods(uint64 money, const std::vector<std::tuple<ItemPtr, int>>& goods)
{
    raiseGameEvent("onPlayerGoods", money, goods);
}

void Game::processCloseNpcTrade()
{
    raiseGameEvent("onCloseNpcTrade");
}

void Game::processOwnTrade(const std::string& name, const std::vector<ItemPtr>& items)
{
    raiseGameEvent("onOwnTrade", name, items);
}

void Game::processCounterTrade(const std::string& name, const std::vector<ItemPtr>& items)
{
    raiseGameEvent("onCounterTrade", name, items);
}

void Game::processCloseTrade()
{
    raiseGameEvent("onCloseTrade");
}

void Game::processEditText(uint32 id, int itemId, int maxLength, const std::string& text, const std::string& writer,
                           const std::string& date)
{
    raiseGameEvent("onEditText", id, itemId, maxLength, text, writer, date);
}

void Game::processEditList(uint32 id, int doorId, const std::string& text)
{
    raiseGameEvent("onEditList", id, doorId, text);
}

void Game::processQuestLog(const std::vector<std::tuple<int, std::string, bool>>& questList)
{
    raiseGameEvent("onQuestLog", questList);
}

void Game::processQuestLine(int questId, const std::vector<std::tuple<std::string, std::string>>& questMissions)
{
    raiseGameEvent("onQuestLine", questId, questMissions);
}

void Game::processModalDialog(uint32 id, const std::string& title, const std::string& message,
                              const std::vector<std::tuple<int, std::string>>& buttonList, int enterButton,
                              int escapeButton, const std::vector<std::tuple<int, std::string>>& choiceList,
                              bool priority)
{
    raiseGameEvent("onModalDialog", id, title, message, buttonList, enterButton, escapeButton, choiceList, priority);
}

// Builds creatures only to carry looks to Lua: one wears the outfit, the other the mount. Both are
// new objects, so whatever a window does to them leaves the player's own creature alone.
void Game::processOpenOutfitWindow(const Outfit& currentOutfit,
                                   const std::vector<std::tuple<int, std::string, int>>& outfits,
                                   const std::vector<std::tuple<int, std::string>>& mounts)
{
    CreaturePtr outfitCreature(new Creature);
    outfitCreature->setDirection(Qzc::South);
    Outfit outfit = currentOutfit;
    // The mount is taken off a copy, because it is shown by a creature of its own and must not
    // appear twice; the caller's outfit stays untouched.
    outfit.setMount(0);
    outfitCreature->setOutfit(outfit);

    // Stays null when the Mounts feature is off, and is passed to the event in the same argument
    // place either way.
    CreaturePtr mountCreature;
    if(getFeature(Qzc::Mounts)) {
        mountCreature = CreaturePtr(new Creature);
        mountCreature->setDirection(Qzc::South);
        Outfit mount;
        // A negative mount id is raised to 0, so -1 becomes 0 while 12 stays 12.
        mount.setId(std::max(currentOutfit.getMount(), 0));
        mountCreature->setOutfit(mount);
    }
    raiseGameEvent("onOpenOutfitWindow", outfitCreature, outfits, mountCreature, mounts);
}

// Passes on real changes only: points equal to the stored ones end here without an event, as does
// a report that comes while no game action may be performed or the feature is off.
void Game::processUnjustifiedPointsChange(const UnjustifiedPoints& points)
{
    if(!canPerformGameAction() || !getFeature(Qzc::UnjustifiedKills) || points == m_unjustifiedPoints)
        return;
    // Stored before the event, so a handler that asks the session reads the new points.
    m_unjustifiedPoints = points;
    raiseGameEvent("onUnjustifiedPointsChange", points);
}

// Filters repeats like the unjustified points do, but depends on no feature.
void Game::processOpenPvpSituations(int openPvpSituations)
{
    if(!canPerformGameAction() || openPvpSituations == m_openPvpSituations)
        return;
    m_openPvpSituations = openPvpSituations;
    raiseGameEvent("onOpenPvpSituationsChange", openPvpSituations);
}

// All four modes are stored before the first event, so a handler of onFightModeChange already sees
// the new chase, safe and PvP modes. The four events are raised even when a value is unchanged.
void Game::processPlayerModes(int fightMode, int chaseMode, bool safeMode, int pvpMode)
{
    m_fightMode = fightMode;
    m_chaseMode = chaseMode;
    m_safeFight = safeMode;
    m_pvpMode = pvpMode;
    raiseGameEvent("onFightModeChange", fightMode);
    raiseGameEvent("onChaseModeChange", chaseMode);
    raiseGameEvent("onSafeFightChange", safeMode);
    raiseGameEvent("onPVPModeChange", pvpMode);
}

void Game::processPlayerHelpers(int helpers)
{
    raiseGameEvent("onPlayerHelpersUpdate", helpers);
}

// A sequence number of 0 cancels whatever attack is running; another number counts only if it
// matches the latest one. With m_seq at 7, a late cancel for 6 is ignored and the newer attack
// goes on.
void Game::processAttackCancel(uint32 seq)
{
    if(isAttacking() && (seq == 0 || seq == m_seq))
        setAttackingCreature(nullptr);
}

void Game::processWalkCancel(Qzc::Direction direction)
{
    if(LocalPlayer* player = localPlayer())
        player->cancelWalk(direction);
}

// A null item is passed on to the player as well, but has no position to set.
void Game::processInventoryChange(int slot, const ItemPtr& item)
{
    // Worn items carry x 65535 and their slot as y: an item in slot 3 gets the position (65535, 3,
    // 0).
    if(item)
        item->setPosition(Position(65535, slot, 0));
    if(LocalPlayer* player = localPlayer())
        player->setInventoryItem(static_cast<Qzc::InventorySlot>(slot), item);
}

// Opening an id that is already open replaces its container. The new one is put in the map and
// filled before onOpen runs, so handlers find it complete, and the old one is closed last, after
// the new one has been told about it.
void Game::processOpenContainer(int containerId, const ItemPtr& containerItem, const std::string& name, int capacity,
                                bool hasParent, const std::vector<ItemPtr>& items, bool isUnlocked, bool hasPages,
                                int containerSize, int firstIndex)
{
    ContainerPtr& entry = m_containers[containerId];
    // This copy keeps the replaced container alive until its onClose below, since the assignment
    // to the entry drops the map's own reference.
    const ContainerPtr previous = entry;
    const ContainerPtr container(new Container(containerId, capacity, name, containerItem, hasParent, isUnlocked,
                                               hasPages, containerSize, firstIndex));
    entry = container;
    container->onAddItems(items);
    unguarded([&] { container->onOpen(previous); });
    if(previous)
        previous->onClose();
}

// Closing an id that is unknown or already closed does nothing.
void Game::processCloseContainer(int containerId)
{
    ContainerPtr& entry = m_containers[containerId];
    if(!entry)
        return;
    // The entry is emptied before onClose runs, so a handler that looks the id up no longer finds
    // the container. The key itself stays with a null value, which is why loops over the map test
    // each entry.
    const ContainerPtr container = std::exchange(entry, nullptr);
    container->onClose();
}

// Items for a container that is not open are dropped. The local pointer holds the container
// through the call even if a handler closes it meanwhile.
void Game::processContainerAddItem(int containerId, const ItemPtr& item, int slot)
{
    if(const ContainerPtr container = getContainer(containerId))
        container->onAddItem(item, slot);
}

void Game::processContainerUpdateItem(int containerId, int slot, const ItemPtr& item)
{
    if(const ContainerPtr container = getContainer(containerId))
        container->onUpdateItem(slot, item);
}

void Game::processContainerRemoveItem(int containerId, int slot, const ItemPtr& lastItem)
{
    if(const ContainerPtr container = getContainer(containerId))
        container->onRemoveItem(slot, lastItem);
}

// A creature that has been removed no longer counts as a target, though the pointer to it may
// still be held.
bool Game::isAttacking() const
{
    return m_attackingCreature && !m_attackingCreature->isRemoved();
}

bool Game::isFollowing() const
{
    return m_followingCreature && !m_followingCreature->isRemoved();
}

// Setting the same creature again raises nothing, and neither does clearing when there is none.
// The field changes first, so handlers see the new target and get the old one as second argument.
void Game::setAttackingCreature(const CreaturePtr& creature)
{
    if(creature == m_attackingCreature)
        return;
    const CreaturePtr old = std::exchange(m_attackingCreature, creature);
    raiseGameEvent("onAttackingCreatureChange", creature, old);
}

// Has no test for an unchanged creature, so each call raises the event, with the same creature
// twice if nothing changed.
void Game::setFollowingCreature(const CreaturePtr& creature)
{
    const CreaturePtr old = std::exchange(m_followingCreature, creature);
    raiseGameEvent("onFollowingCreatureChange", creature, old);
}

// Returns the first match in the map's order, or null when no open container holds one.
ItemPtr Game::findItemInContainers(uint32 itemId, int subType) const
{
    for(const auto& [id, container] : m_containers)
        if(container)
            if(ItemPtr item = container->findItemById(itemId, subType))
                return item;
    return nullptr;
}

// The lookup adds a null entry for an id not seen before, so this method cannot be const and its
// callers must expect null.
ContainerPtr Game::getContainer(int id)
{
    return m_containers[id];
}
