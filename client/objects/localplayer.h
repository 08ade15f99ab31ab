/*
 * Keeps two groups of state for the character: reported values, which most setters compare before
 * storing, and a walking state made of flags, positions and two scheduled events. A predicted step
 * starts in preWalk and is settled by walk when the server's move arrives, by cancelWalk when it
 * is refused, or by continueWalkAcrossFloor. Above that sits the auto-walk: autoWalk sends one
 * segment, after asking canWalk, and onPositionChange asks for the next one when the segment's
 * last tile is reached.
 */
#pragma once

#include <array>
#include <vector>

#include <client/objects/item.h>
#include <client/objects/player.h>

namespace Qzc {

// An index of the three skill tables, in the order the game protocol fills them.
enum Skill : int { kSkillCount = 13 };
// An inventory slot, numbered as the server sends them.
enum InventorySlot : int { kInventorySlotCount = 16 };

} // namespace Qzc

// Declared ahead because the pointer alias is used inside the class itself, by selfLocal.
class LocalPlayer;
using LocalPlayerPtr = stdext::shared_object_ptr<LocalPlayer>;

/// The user's own character: its steps predicted before the server confirms them, the locks
/// that keep predicted and confirmed steps in order, the walk to a destination in path
/// segments (localplayerwalk.cpp), and the statistics, skills and inventory the server reports,
/// each change raised as a Lua event on the object (localplayer.cpp).
class LocalPlayer : public Player
{
public:
    LocalPlayer();
    ~LocalPlayer() override;

    bool isLocalPlayer() override { return true; }
    // Drives the auto-walk: a change of floor or reaching the destination ends it, and reaching
    // the end of a segment starts the next.
    void onPositionChange(const Position& newPos, const Position& oldPos) override;
    void onAppear() override;

    // Walking (localplayerwalk.cpp).
    void walk(const Position& oldPos, const Position& newPos) override;
    void stopWalk() override;
    // Answers false when the last move was not a step to a neighbouring floor, or when no step was
    // under way to continue.
    bool continueWalkAcrossFloor() override;
    void updateWalkOffset(int totalPixelsWalked) override;
    void updateWalk() override;
    void terminateWalk() override;

    // Locks only ever grow: a shorter lock does not cut a longer one that is still running.
    void lockWalk(int millis = 250);
    void unlockWalk() { m_walkLockExpiration = 0; }
    // Not a pure question: it ends a confirmed step whose time is up before it answers.
    bool canWalk(Qzc::Direction direction);
    // Shows a step at once without changing the player's position. A second call while the first
    // is unanswered only records that it happened.
    void preWalk(Qzc::Direction direction);
    void cancelWalk(Qzc::Direction direction = Qzc::InvalidDirection);
    // True means that a path or step was sent or a retry is scheduled, or that the player is
    // already there; it does not mean that the player has arrived.
    bool autoWalk(const Position& destination);
    void stopAutoWalk();
    void stopServerWalk();
    // Call it after preWalk, which clears the remembered request.
    void setLastWalkRequest(Qzc::Direction direction);
    bool hasSight(const Position& position);

    // Statistics.
    void setHealth(double health, double maxHealth);
    void setMana(double mana, double maxMana);
    void setLevel(double level, double levelPercent);
    void setMagicLevel(double magicLevel, double magicLevelPercent);
    void setFreeCapacity(double freeCapacity);
    void setTotalCapacity(double totalCapacity);
    void setExperience(double experience);
    void setBaseMagicLevel(double baseMagicLevel);
    void setSoul(double soul);
    void setStamina(double stamina);
    void setRegenerationTime(double regenerationTime);
    void setOfflineTrainingTime(double offlineTrainingTime);
    void setStates(int states);
    void setVocation(int vocation);
    void setBlessings(int blessings);
    void setPremium(bool premium);
    void setSpells(const std::vector<int>& spells);
    void setSkill(Qzc::Skill skill, int level, int levelPercent);
    void setBaseSkill(Qzc::Skill skill, int baseLevel);
    void setInventoryItem(Qzc::InventorySlot slot, const ItemPtr& item);
    // Stored without an event, unlike the other setters here.
    void setKnown(bool known) { m_known = known; }

    // Outside the tables these answer -1 and null.
    int getSkillLevel(Qzc::Skill skill) const;
    int getSkillBaseLevel(Qzc::Skill skill) const;
    int getSkillLevelPercent(Qzc::Skill skill) const;
    ItemPtr getInventoryItem(Qzc::InventorySlot slot) const;

    double getHealth() const { return m_health; }
    double getMaxHealth() const { return m_maxHealth; }
    double getFreeCapacity() const { return m_freeCapacity; }
    double getTotalCapacity() const { return m_totalCapacity; }
    double getExperience() const { return m_experience; }
    double getLevel() const { return m_level; }
    double getLevelPercent() const { return m_levelPercent; }
    double getMana() const { return m_mana; }
    double getMaxMana() const { return m_maxMana; }
    double getMagicLevel() const { return m_magicLevel; }
    double getMagicLevelPercent() const { return m_magicLevelPercent; }
    double getBaseMagicLevel() const { return m_baseMagicLevel; }
    double getSoul() const { return m_soul; }
    double getStamina() const { return m_stamina; }
    double getRegenerationTime() const { return m_regenerationTime; }
    double getOfflineTrainingTime() const { return m_offlineTrainingTime; }
    int getStates() const { return m_states; }
    int getVocation() const { return m_vocation; }
    int getBlessings() const { return m_blessings; }
    const std::vector<int>& getSpells() const { return m_spells; }
    bool isPremium() const { return m_premium; }
    bool isKnown() const { return m_known; }

    bool isPreWalking() const { return m_preWalking; }
    bool isLastPreWalkDone() const { return m_lastPrewalkDone; }
    bool isSecondPreWalk() const { return m_secondPreWalk; }
    bool isServerWalking() const { return m_serverWalking; }
    // The destination doubles as the flag: an invalid position means that no auto-walk is on.
    bool isAutoWalking() const { return m_autoWalkDestination.isValid(); }
    bool isLimitedPathUsed() const { return m_limitedPathUsed; }
    const Position& getLastPrewalkDestination() const { return m_lastPrewalkDestination; }
    const Position& getAutoWalkDestination() const { return m_autoWalkDestination; }
    const Position& getLastAutoWalkPosition() const { return m_lastAutoWalkPosition; }
    stdext::ticks_t getWalkLockExpiration() const { return m_walkLockExpiration; }
    Qzc::Direction getLastWalkRequestDirection() const { return m_lastWalkRequestDirection; }
    stdext::ticks_t getIdleMillis() const { return m_idleTimer.elapsedMillis(); }

private:
    // Scheduled events capture this counted pointer, so the player outlives them.
    LocalPlayerPtr selfLocal() { return static_self_cast<LocalPlayer>(); }

    // The path of an auto-walk segment, or false after stopping the walk (localplayerwalk.cpp).
    bool findAutoWalkPath(const Position& destination, std::vector<Qzc::Direction>& path);
    void scheduleAutoWalk(int delay);
    void cancelAutoWalkEvent();
    void cancelServerWalkEndEvent();
    // The rounded step duration and walk timer of the rules below.
    int stepDuration() { return getStepDuration(false, Qzc::InvalidDirection); }
    stdext::ticks_t walkTimer() const { return m_walkTimer.elapsedMillis(); }

    // The tile the current prediction leads to; walk compares the server's move with it to tell a
    // right guess from a wrong one.
    Position m_lastPrewalkDestination;
    Position m_autoWalkDestination;
    // Where the segment sent last ends, which may be short of the destination.
    Position m_lastAutoWalkPosition;
    // Clears m_serverWalking a little after a step ends; null when none is pending.
    ScheduledEventPtr m_serverWalkEndEvent;
    // The pending retry of the auto-walk. At most one exists, because scheduling a new one cancels
    // the old.
    ScheduledEventPtr m_autoWalkContinueEvent;
    // A time on g_clock in milliseconds; 0 means no lock.
    stdext::ticks_t m_walkLockExpiration = 0;
    stdext::ticks_t m_lastWalkRequestTime = 0;
    // InvalidDirection means that no request is remembered, and then the request's time and
    // position have no meaning.
    Qzc::Direction m_lastWalkRequestDirection = Qzc::InvalidDirection;
    Position m_lastWalkRequestPosition;
    // True from preWalk until the step is confirmed, refused or ended.
    bool m_preWalking = false;
    // False only while a predicted step still waits for its answer, so it starts as true.
    bool m_lastPrewalkDone = true;
    // Set when another step was asked for during a prediction; canWalk then refuses a further one.
    bool m_secondPreWalk = false;
    bool m_serverWalking = false;
    // Remembers that the strict search found a path to the current destination, so later segments
    // try that search first.
    bool m_limitedPathUsed = false;
    bool m_premium = false;
    bool m_known = false;
    std::array<ItemPtr, Qzc::kInventorySlotCount> m_inventoryItems;
    Timer m_idleTimer;

    // These arrays have no initializer here; the constructor fills them with -1.
    std::array<int, Qzc::kSkillCount> m_skillsLevel;
    std::array<int, Qzc::kSkillCount> m_skillsBaseLevel;
    std::array<int, Qzc::kSkillCount> m_skillsLevelPercent;
    std::vector<int> m_spells;
    int m_states = 0;
    int m_vocation = 0;
    int m_blessings = 0;

    // No report has arrived while a value is -1, so a first report of 0 still counts as a change.
    double m_health = -1;
    double m_maxHealth = -1;
    double m_freeCapacity = -1;
    double m_totalCapacity = -1;
    double m_experience = -1;
    double m_level = -1;
    double m_levelPercent = -1;
    double m_mana = -1;
    double m_maxMana = -1;
    double m_magicLevel = -1;
    double m_magicLevelPercent = -1;
    double m_baseMagicLevel = -1;
    double m_soul = -1;
    double m_stamina = -1;
    double m_regenerationTime = -1;
    double m_offlineTrainingTime = -1;
};
