#pragma once

#include <bitset>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <boost/system/error_code.hpp>

#include <client/game/gamefeature.h>
#include <client/game/gamemodes.h>
#include <client/game/protocolgame.h>
#include <client/game/unjustifiedpoints.h>
#include <client/map/direction.h>
#include <client/map/position.h>
#include <framework/core/scheduledevent.h>
#include <framework/core/timer.h>
#include <framework/stdext/shared_object.h>

class Thing;
using ThingPtr = stdext::shared_object_ptr<Thing>;
class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
class LocalPlayer;
class Item;
using ItemPtr = stdext::shared_object_ptr<Item>;
class Container;
using ContainerPtr = stdext::shared_object_ptr<Container>;
class Outfit;

// A VIP entry: name, state as the server sends it, description, icon, notify at login.
using Vip = std::tuple<std::string, uint32, std::string, int, bool>;

// The game session: one object, g_game, for the whole process. It keeps what the client knows
// of the session (online, the local player, the protocol, containers, VIPs, modes, the ping),
// the server generation it talks to (versions and features), and it is where the protocol
// reports server events to scripts, each as a g_game Lua event.
class Game
{
public:
    // Far more entries than a server lets a player's VIP list hold.
    static constexpr std::size_t kMaxVips = 1024;

    Game();
    ~Game();

    // Also hands the local player the session's walking actions; terminate takes them back.
    void init();
    void terminate();

    int getProtocolVersion() const { return m_protocolVersion; }
    // 0 (none) or 740 to 1099; refused while online. Raises onProtocolVersionChange.
    void setProtocolVersion(int version);
    int getClientVersion() const { return m_clientVersion; }
    // As the protocol version; rebuilds the features from the version table, so bits set
    // before are lost. Raises onClientVersionChange.
    void setClientVersion(int version);

    // A feature outside 0..100 throws and changes nothing.
    // Inline: every field of a server message asks.
    bool getFeature(Qzc::GameFeature feature) const
    {
        if(feature < 0 || feature >= Qzc::kGameFeatureCount)
            checkFeature(feature);
        return m_features[feature];
    }
    void setFeature(Qzc::GameFeature feature, bool enabled);
    void enableFeature(Qzc::GameFeature feature) { setFeature(feature, true); }
    void disableFeature(Qzc::GameFeature feature) { setFeature(feature, false); }

    // Session (gamesession.cpp).
    void loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                    const std::string& worldHost, int worldPort, const std::string& characterName,
                    const std::string& authenticatorToken, const std::string& sessionKey);
    void cancelLogin();
    void forceLogout();
    void safeLogout();
    void ping();
    void setPingDelay(int delay) { m_pingDelay = delay; }

    // Login-stage and session events from the protocol (gamesession.cpp).
    void processConnectionError(const boost::system::error_code& error);
    void processDisconnect();
    void processGameStart();
    void processGameEnd();
    void processPing();
    void processPingBack();
    void processLoginError(const std::string& error);
    void processLoginAdvice(const std::string& message);
    void processLoginWait(const std::string& message, int time);
    void processUpdateNeeded(const std::string& signature);
    void processLoginToken(bool unknown);
    void processLogin();
    void processPendingGame();
    void processEnterGame();

    // Server events of the running game (gameevents.cpp).
    void processDeath(int deathType, int penalty);
    void processGMActions(const std::vector<uint8>& actions);
    void processTextMessage(int mode, const std::string& text);
    void processTalk(const std::string& name, int level, int mode, const std::string& text, int channelId,
                     const Position& position);
    void processOpenChannel(int channelId, const std::string& name);
    void processOpenPrivateChannel(const std::string& name);
    void processOpenOwnPrivateChannel(int channelId, const std::string& name);
    void processCloseChannel(int channelId);
    void processChannelList(const std::vector<std::tuple<int, std::string>>& channels);
    void processRuleViolationChannel(int channelId);
    void processRuleViolationRemove(const std::string& name);
    void processRuleViolationCancel(const std::string& name);
    void processRuleViolationLock();
    // The VIP list keeps at most kMaxVips entries: an entry it has no room for is ignored, event
    // and all, since a server may announce ids without end.
    void processVipAdd(uint32 id, const std::string& name, uint32 status, const std::string& description, int iconId,
                       bool notifyLogin);
    void processVipStateChange(uint32 id, uint32 status);
    void processTutorialHint(int hintId);
    void processAddAutomapFlag(const Position& pos, int icon, const std::string& message);
    void processRemoveAutomapFlag(const Position& pos, int icon, const std::string& message);
    void processOpenNpcTrade(const std::vector<std::tuple<ItemPtr, std::string, uint32, uint32, uint32>>& items);
    void processPlayerGoods(uint64 money, const std::vector<std::tuple<ItemPtr, int>>& goods);
    void processCloseNpcTrade();
    void processOwnTrade(const std::string& name, const std::vector<ItemPtr>& items);
    void processCounterTrade(const std::string& name, const std::vector<ItemPtr>& items);
    void processCloseTrade();
    void processEditText(uint32 id, int itemId, int maxLength, const std::string& text, const std::string& writer,
                         const std::string& date);
    void processEditList(uint32 id, int doorId, const std::string& text);
    void processQuestLog(const std::vector<std::tuple<int, std::string, bool>>& questList);
    void processQuestLine(int questId, const std::vector<std::tuple<std::string, std::string>>& questMissions);
    void processModalDialog(uint32 id, const std::string& title, const std::string& message,
                            const std::vector<std::tuple<int, std::string>>& buttonList, int enterButton,
                            int escapeButton, const std::vector<std::tuple<int, std::string>>& choiceList,
                            bool priority);
    void processOpenOutfitWindow(const Outfit& currentOutfit,
                                 const std::vector<std::tuple<int, std::string, int>>& outfits,
                                 const std::vector<std::tuple<int, std::string>>& mounts);
    void processUnjustifiedPointsChange(const UnjustifiedPoints& points);
    void processOpenPvpSituations(int openPvpSituations);
    void processPlayerModes(int fightMode, int chaseMode, bool safeMode, int pvpMode);
    void processPlayerHelpers(int helpers);
    void processAttackCancel(uint32 seq);
    void processWalkCancel(Qzc::Direction direction);
    void processInventoryChange(int slot, const ItemPtr& item);
    void processOpenContainer(int containerId, const ItemPtr& containerItem, const std::string& name, int capacity,
                              bool hasParent, const std::vector<ItemPtr>& items, bool isUnlocked, bool hasPages,
                              int containerSize, int firstIndex);
    void processCloseContainer(int containerId);
    void processContainerAddItem(int containerId, const ItemPtr& item, int slot);
    void processContainerUpdateItem(int containerId, int slot, const ItemPtr& item);
    void processContainerRemoveItem(int containerId, int slot, const ItemPtr& lastItem);

    // Checks before an action is sent (gameactions.cpp).
    bool checkBotProtection() const;
    bool canPerformGameAction() const;

    // The player's actions (gameactions.cpp); each is refused while no action may be performed.
    bool walk(Qzc::Direction direction, bool dash = false);
    bool dashWalk(Qzc::Direction direction) { return walk(direction, true); }
    bool walkHeld(Qzc::Direction direction, int key);
    void stopHeldWalk();
    void forceWalk(Qzc::Direction direction);
    void autoWalk(const std::vector<Qzc::Direction>& directions);
    void turn(Qzc::Direction direction);
    void stop();
    void attack(CreaturePtr creature);
    void cancelAttack();
    void follow(CreaturePtr creature);
    void cancelFollow();
    void cancelAttackAndFollow();
    void talk(const std::string& message) { talkChannel(static_cast<Qzc::MessageMode>(1), 0, message); }
    void talkChannel(Qzc::MessageMode mode, int channelId, const std::string& message);
    void talkPrivate(Qzc::MessageMode mode, const std::string& receiver, const std::string& message);
    void setFightMode(Qzc::FightModes fightMode);
    void setChaseMode(Qzc::ChaseModes chaseMode);
    void setSafeFight(bool on);
    void setPVPMode(Qzc::PVPModes pvpMode);
    // Actions on things (gamethingactions.cpp).
    void look(const ThingPtr& thing, bool isBattleList = false);
    void move(const ThingPtr& thing, const Position& toPos, int count);
    void moveToParentContainer(const ThingPtr& thing, int count);
    void rotate(const ThingPtr& thing);
    void use(const ThingPtr& thing);
    void useWith(const ItemPtr& item, const ThingPtr& toThing);
    void useInventoryItem(int itemId);
    void useInventoryItemWith(int itemId, const ThingPtr& toThing);
    // The map widget's projectile throw; not bound to scripts. True for the throwable item while
    // a player exists; sent only while actions may be performed.
    bool useProjectile(const ItemPtr& item, int64 aimX, int64 aimY, int floor);
    int open(const ItemPtr& item, const ContainerPtr& previousContainer);
    void openParent(const ContainerPtr& container);
    void close(const ContainerPtr& container);
    void refreshContainer(const ContainerPtr& container);
    void inspectNpcTrade(const ItemPtr& item);
    void equipItem(const ItemPtr& item);
    void buyItem(const ItemPtr& item, int amount, bool ignoreCapacity, bool buyWithBackpack);
    void sellItem(const ItemPtr& item, int amount, bool ignoreEquipped);
    void requestTrade(const ItemPtr& item, const CreaturePtr& creature);
    void requestItemInfo(const ItemPtr& item, int index);

    // Requests that pass their values to the server (gamerequests.cpp).
    void requestChannels();
    void closeNpcChannel();
    void openOwnChannel();
    void partyLeave();
    void requestOutfit();
    void closeNpcTrade();
    void acceptTrade();
    void rejectTrade();
    void cancelRuleViolation();
    void requestQuestLog();
    void joinChannel(int a0);
    void leaveChannel(int a0);
    void partyInvite(int a0);
    void partyJoin(int a0);
    void partyRevokeInvitation(int a0);
    void partyPassLeadership(int a0);
    void removeVip(int a0);
    void requestQuestLine(int a0);
    void openTransactionHistory(int a0);
    void openPrivateChannel(const std::string& a0);
    void inviteToOwnChannel(const std::string& a0);
    void excludeFromOwnChannel(const std::string& a0);
    void addVip(const std::string& a0);
    void openRuleViolation(const std::string& a0);
    void closeRuleViolation(const std::string& a0);
    void reportBug(const std::string& a0);
    void partyShareExperience(bool a0);
    void mount(bool a0);
    void changeOutfit(const Outfit& a0);
    void editVip(int a0, const std::string& a1, int a2, bool a3);
    void inspectTrade(bool a0, int a1);
    void reportRuleViolation(const std::string& a0, int a1, int a2, const std::string& a3, const std::string& a4,
                             int a5, bool a6);
    void debugReport(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3);
    void editText(uint32 a0, const std::string& a1);
    void editList(uint32 a0, int a1, const std::string& a2);
    void changeMapAwareRange(int a0, int a1);
    void seekInContainer(int a0, int a1);
    void requestTransactionHistory(int a0, int a1);
    void answerModalDialog(uint32 a0, int a1, int a2);
    void browseField(const Position& a0);
    void buyStoreOffer(int a0, int a1, const std::string& a2);
    void requestStoreOffers(const std::string& a0, int a1);
    void transferCoins(const std::string& a0, int a1);
    void openStore(int a0, const std::string& a1);

    // Abilities (gameabilities.cpp): reads of the ability state by slot (low 8 bits), casts and
    // upgrades checked against it and sent through the protocol.
    void syncAbilities();
    std::string getChampionKit() const;
    std::string getAbilityName(int slot) const;
    int getAbilityMana(int slot) const;
    uint32 getAbilityRankField(int slot, const std::string& key) const;
    uint32 getAbilityUnspent() const;
    bool upgradeAbility(int slot);
    bool isTabTarget(const CreaturePtr& creature);
    int getAbilityMode(int slot) const;
    int getAbility(int slot) const;
    int getAbilityCooldown(int slot) const;
    int getAbilityCooldownTotal(int slot) const;
    int getAbilityActive(int slot) const;
    bool castAbility(int slot, const CreaturePtr& creature);
    bool castGroundAbility(int slot, const Position& position);

    // Names the protocol passes on: with feature 22 every word starts upper-cased.
    std::string formatCreatureName(const std::string& name) const;

    // State queries.
    bool isOnline() const { return m_online; }
    bool isLogging() const { return !m_online && m_protocolGame; }
    bool isDead() const { return m_dead; }
    bool isAttacking() const;
    bool isFollowing() const;
    bool isConnectionOk() const;
    int64 getPing() const;
    int getServerBeat() const { return m_serverBeat; }
    void setServerBeat(int beat) { m_serverBeat = beat; }
    bool canReportBugs() const { return m_canReportBugs; }
    void setCanReportBugs(bool enable) { m_canReportBugs = enable; }
    const ProtocolGamePtr& getProtocolGame() const { return m_protocolGame; }
    const CreaturePtr& getAttackingCreature() const { return m_attackingCreature; }
    const CreaturePtr& getFollowingCreature() const { return m_followingCreature; }
    ContainerPtr getContainer(int id);
    const std::map<int, ContainerPtr>& getContainers() const { return m_containers; }
    const std::map<uint32, Vip>& getVips() const { return m_vips; }
    int getFightMode() const { return m_fightMode; }
    int getChaseMode() const { return m_chaseMode; }
    int getPVPMode() const { return m_pvpMode; }
    bool isSafeFight() const { return m_safeFight; }
    const UnjustifiedPoints& getUnjustifiedPoints() const { return m_unjustifiedPoints; }
    int getOpenPvpSituations() const { return m_openPvpSituations; }
    const std::vector<uint8>& getGMActions() const { return m_gmActions; }
    bool isGM() const { return !m_gmActions.empty(); }
    const std::string& getCharacterName() const { return m_characterName; }
    const std::string& getWorldName() const { return m_worldName; }
    Qzc::Direction getLastWalkDir() const { return m_lastWalkDir; }
    int getOs() const { return 94; }
    void setCustomOs(int) {}
    ItemPtr findItemInContainers(uint32 itemId, int subType) const;

    // The user's own character; set by tests until the session logs in.
    const CreaturePtr& getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(const CreaturePtr& player);

protected:
    void resetGameStates();
    void setAttackingCreature(const CreaturePtr& creature);
    void setFollowingCreature(const CreaturePtr& creature);
    uint32 nextSequence(const CreaturePtr& creature);
    LocalPlayer* localPlayer() const;
    // Runs a call with the call guard lowered, and raises it afterwards whatever it was.
    template<typename F>
    void unguarded(const F& call)
    {
        m_denyBotCall = false;
        call();
        m_denyBotCall = true;
    }
    void checkConnection();
    void scheduleHeldStep();
    void heldStep();
    bool mayTakeRefusedStep(Qzc::Direction direction, bool interrupted);
    bool sendsStepWithoutPrediction(const Position& destination);
    int nextStepDelay();
    void sendFightModes();
    template<typename T>
    void changeMode(T& mode, T value, const char* event);
    void closeContainers();
    int findEmptyContainerId();
    void useWithFrom(const Position& position, int itemId, int stackPos, const ThingPtr& toThing);

    bool m_online = false;
    bool m_denyBotCall = false;
    bool m_dead = false;

private:
    struct VersionNames
    {
        const char* lower;
        const char* capitalised;
    };

    static void checkFeature(Qzc::GameFeature feature);
    // True when the VIP list holds the id or has room for it.
    bool hasVipRoom(uint32 id) const;
    void checkVersionChange(const VersionNames& names, int version) const;
    void schedulePing();
    void pingWhenDue();

    CreaturePtr m_localPlayer;
    CreaturePtr m_attackingCreature;
    CreaturePtr m_followingCreature;
    ProtocolGamePtr m_protocolGame;
    std::map<int, ContainerPtr> m_containers;
    std::map<uint32, Vip> m_vips;
    int m_serverBeat = 50;
    int64 m_ping = -1;
    int m_pingsSent = 0;
    int m_pingsReceived = 0;
    int64 m_pingSentAt = 0;
    Timer m_dashTimer;
    uint32 m_seq = 0;
    int m_pingDelay = 1000;
    int m_fightMode = 2;
    int m_chaseMode = 0;
    int m_pvpMode = 0;
    Qzc::Direction m_lastWalkDir = Qzc::North;
    UnjustifiedPoints m_unjustifiedPoints;
    int m_openPvpSituations = 0;
    bool m_safeFight = true;
    bool m_canReportBugs = false;
    std::vector<uint8> m_gmActions;
    std::string m_characterName;
    std::string m_worldName;
    std::bitset<Qzc::kGameFeatureCount> m_features;
    ScheduledEventPtr m_pingEvent;
    // The ping delay after the latest answer, in g_clock milliseconds.
    stdext::ticks_t m_pingDueAt = 0;
    ScheduledEventPtr m_walkEvent;
    ScheduledEventPtr m_keyWalkEvent;
    int m_heldKey = -1;
    Qzc::Direction m_heldDirection = Qzc::InvalidDirection;
    ScheduledEventPtr m_checkConnectionEvent;
    bool m_connectionFailWarned = false;
    int m_protocolVersion = 0;
    int m_clientVersion = 0;
};

extern Game g_game;
