// The server messages about the player's own character: statistics, skills, states, premium and
// vocation, fight modes, cooldowns, death, walk corrections and the game-master action flags.
#include <client/game/protocolgame.h>

#include <utility>

#include <client/game/game.h>
#include <client/game/gameevent.h>
#include <client/objects/localplayer.h>
#include <framework/net/inputmessage.h>

namespace {

// Decodes the records about the player's own character, in which features and the client version
// decide which fields are present and how wide they are. The handlers test these conditions field
// by field in wire order, and consume even the values they do not keep, because one wrong width
// would shift everything read afterwards. The decoded values then go to the LocalPlayer, to
// g_game, or to scripts through raiseGameEvent. Where a LocalPlayer is needed, it is looked up
// only after the bytes concerned have been read.
bool has(Qzc::GameFeature feature)
{
    return g_game.getFeature(feature);
}

// The local player the values go to; without one they are read and dropped.
LocalPlayer* localPlayer()
{
    return dynamic_cast<LocalPlayer*>(g_game.getLocalPlayer().get());
}

// uint32 with the feature, else uint16: the width of health and mana.
double readWide(const InputMessagePtr& msg, Qzc::GameFeature feature)
{
    // A double holds both widths exactly, so callers need not know which one was read.
    return has(feature) ? msg->getU32() : msg->getU16();
}

int gmActionCount(int clientVersion)
{
    // The count does not simply grow with the version: 839 gives 32, 840 to 849 give 23, and 850
    // onwards gives 20.
    if(clientVersion >= 850)
        return 20;
    if(clientVersion < 840)
        return 32;
    return 23;
}

} // namespace

// The whole group: this file, protocolgamecontainers.cpp, protocolgametalk.cpp and
// protocolgamewindows.cpp.
void ProtocolGame::registerPlayerHandlers(HandlerTable& table)
{
    // Each opcode is the index of its handler in the table. Should an opcode be listed twice, the
    // later row would win without notice.
    static constexpr std::pair<uint8, Handler> kHandlers[] = {
        {11, &ProtocolGame::parseGMActions},
        {40, &ProtocolGame::parseDeath},
        {110, &ProtocolGame::parseOpenContainer},
        {111, &ProtocolGame::parseCloseContainer},
        {112, &ProtocolGame::parseContainerAddItem},
        {113, &ProtocolGame::parseContainerUpdateItem},
        {114, &ProtocolGame::parseContainerRemoveItem},
        {120, &ProtocolGame::parseAddInventoryItem},
        {121, &ProtocolGame::parseRemoveInventoryItem},
        {122, &ProtocolGame::parseOpenNpcTrade},
        {123, &ProtocolGame::parsePlayerGoods},
        {124, &ProtocolGame::parseCloseNpcTrade},
        {125, &ProtocolGame::parseOwnTrade},
        {126, &ProtocolGame::parseCounterTrade},
        {127, &ProtocolGame::parseCloseTrade},
        {150, &ProtocolGame::parseEditText},
        {151, &ProtocolGame::parseEditList},
        {158, &ProtocolGame::parseIgnoredByteList},
        {159, &ProtocolGame::parsePlayerInfo},
        {160, &ProtocolGame::parsePlayerStats},
        {161, &ProtocolGame::parsePlayerSkills},
        {162, &ProtocolGame::parsePlayerState},
        {163, &ProtocolGame::parsePlayerCancelAttack},
        {164, &ProtocolGame::parseSpellCooldown},
        {165, &ProtocolGame::parseSpellGroupCooldown},
        {166, &ProtocolGame::parseMultiUseCooldown},
        {167, &ProtocolGame::parsePlayerModes},
        {170, &ProtocolGame::parseTalk},
        {171, &ProtocolGame::parseChannelList},
        {172, &ProtocolGame::parseOpenChannel},
        {173, &ProtocolGame::parseOpenPrivateChannel},
        {174, &ProtocolGame::parseRuleViolationChannel},
        {175, &ProtocolGame::parseRuleViolationRemove},
        {176, &ProtocolGame::parseRuleViolationCancel},
        {177, &ProtocolGame::parseRuleViolationLock},
        {178, &ProtocolGame::parseOpenOwnPrivateChannel},
        {179, &ProtocolGame::parseCloseChannel},
        {180, &ProtocolGame::parseTextMessage},
        {181, &ProtocolGame::parseCancelWalk},
        {182, &ProtocolGame::parseWalkWait},
        {200, &ProtocolGame::parseOpenOutfitWindow},
        {210, &ProtocolGame::parseVipAdd},
        {211, &ProtocolGame::parseVipState},
        {212, &ProtocolGame::parseVipLogout},
        {220, &ProtocolGame::parseTutorialHint},
        {221, &ProtocolGame::parseAutomapFlag},
        {224, &ProtocolGame::parseStoreError},
        {240, &ProtocolGame::parseQuestLog},
        {241, &ProtocolGame::parseQuestLine},
        {243, &ProtocolGame::parseChannelEvent},
        {244, &ProtocolGame::parseItemInfo},
        {245, &ProtocolGame::parseIgnoredEntryList},
        {250, &ProtocolGame::parseModalDialog},
        {251, &ProtocolGame::parseStore},
        {253, &ProtocolGame::parseStoreTransactionHistory},
        {254, &ProtocolGame::parseStorePurchase},
    };
    for(const auto& [opcode, handler] : kHandlers)
        table[opcode] = handler;
}

void ProtocolGame::parseGMActions(const InputMessagePtr& msg)
{
    std::vector<uint8> actions;
    // The message carries no count of its own, so the version alone decides how many bytes belong
    // to it.
    const int count = gmActionCount(g_game.getClientVersion());
    for(int i = 0; i < count; ++i)
        actions.push_back(msg->getU8());
    g_game.processGMActions(actions);
}

void ProtocolGame::parseDeath(const InputMessagePtr& msg)
{
    // These defaults hold when a field is absent. The penalty byte is read only for death type 0,
    // which is also the type assumed without DeathKindByte; any other type reports a penalty of
    // 100.
    int deathType = 0;
    int penalty = 100;
    if(has(Qzc::DeathKindByte))
        deathType = msg->getU8();
    if(has(Qzc::DeathPenalty) && deathType == 0)
        penalty = msg->getU8();
    g_game.processDeath(deathType, penalty);
}

void ProtocolGame::parsePlayerInfo(const InputMessagePtr& msg)
{
    const bool premium = msg->getU8() != 0;
    // The expiry value is not kept, but its four bytes lie before the vocation and must be passed
    // over.
    if(has(Qzc::PremiumExpiry))
        msg->getU32();
    const int vocation = msg->getU8();
    // The count is 16 bits wide while each spell is a single byte. A count of 0 gives an empty
    // list, which is still handed to setSpells.
    const int spellCount = msg->getU16();
    std::vector<int> spells;
    for(int i = 0; i < spellCount; ++i)
        spells.push_back(msg->getU8());
    if(LocalPlayer* player = localPlayer()) {
        player->setPremium(premium);
        player->setVocation(vocation);
        player->setSpells(spells);
    }
}

void ProtocolGame::parsePlayerStats(const InputMessagePtr& msg)
{
    const double health = readWide(msg, Qzc::WideHealth);
    const double maxHealth = readWide(msg, Qzc::WideHealth);
    // Capacity arrives in hundredths, so a raw 40050 becomes 400.5. Version 760 without the wide
    // field is the exception: there the number is taken as it is.
    double freeCapacity;
    if(has(Qzc::WideFreeCapacity))
        freeCapacity = msg->getU32() / 100.0;
    else if(g_game.getClientVersion() == 760)
        freeCapacity = msg->getU16();
    else
        freeCapacity = msg->getU16() / 100.0;
    // An absent total is reported as 0, not as a copy of the free capacity.
    const double totalCapacity = has(Qzc::CarryCapacityTotal) ? msg->getU32() / 100.0 : 0;
    // The 64-bit value is converted to double, which is exact up to 2^53; larger amounts are
    // rounded.
    const double experience =
        has(Qzc::WideExperience) ? static_cast<double>(msg->getU64()) : static_cast<double>(msg->getU32());
    const double level = msg->getU16();
    const double levelPercent = msg->getU8();
    // The bonus is not used, but its size depends on the version: five uint16, ten bytes in all,
    // from 1097 on, and one double before that.
    if(has(Qzc::ExperienceBonusStat)) {
        if(g_game.getClientVersion() > 1096)
            for(int i = 0; i < 5; ++i)
                msg->getU16();
        else
            msg->getDouble();
    }
    // Mana has no feature of its own: WideHealth sets its width too.
    const double mana = readWide(msg, Qzc::WideHealth);
    const double maxMana = readWide(msg, Qzc::WideHealth);
    const double magicLevel = msg->getU8();
    // Without base levels nothing is read here and the current level serves as the base, so the
    // two show no difference.
    const double baseMagicLevel = has(Qzc::BaseSkillLevels) ? msg->getU8() : magicLevel;
    const double magicLevelPercent = msg->getU8();
    const double soul = msg->getU8();
    // The optional fields from here on fall back to 0 when their feature is off. Base speed
    // depends on BaseSkillLevels, the same feature as the base magic level.
    const double stamina = has(Qzc::StaminaStat) ? msg->getU16() : 0;
    const double baseSpeed = has(Qzc::BaseSkillLevels) ? msg->getU16() : 0;
    const double regenerationTime = has(Qzc::RegenTimer) ? msg->getU16() : 0;
    double offlineTrainingTime = 0;
    if(has(Qzc::TrainingTimeStat)) {
        offlineTrainingTime = msg->getU16();
        // From version 1097 on, three more bytes follow the training time and are dropped.
        if(g_game.getClientVersion() > 1096) {
            msg->getU16();
            msg->getU8();
        }
    }

    // Checked only now that the whole record has been read; returning earlier would leave the rest
    // of it to be taken for the next message.
    LocalPlayer* player = localPlayer();
    if(!player)
        return;
    player->setHealth(health, maxHealth);
    player->setFreeCapacity(freeCapacity);
    player->setTotalCapacity(totalCapacity);
    player->setExperience(experience);
    player->setLevel(level, levelPercent);
    player->setMana(mana, maxMana);
    player->setMagicLevel(magicLevel, magicLevelPercent);
    player->setBaseMagicLevel(baseMagicLevel);
    player->setStamina(stamina);
    player->setSoul(soul);
    player->setBaseSpeed(baseSpeed);
    player->setRegenerationTime(regenerationTime);
    player->setOfflineTrainingTime(offlineTrainingTime);
}

void ProtocolGame::parsePlayerSkills(const InputMessagePtr& msg)
{
    // The last index is inclusive: 12 means thirteen skills and 6 means seven.
    const int lastSkill = has(Qzc::ThirteenSkills) ? 12 : 6;
    for(int skill = 0; skill <= lastSkill; ++skill) {
        // The level and the base level have separate width features, so one may be two bytes wide
        // while the other is one. With all features on, skills 0 to 6 take five bytes each and 7
        // to 12 take four, 59 in total.
        const int level = has(Qzc::WideSkillLevels) ? msg->getU16() : msg->getU8();
        int baseLevel = level;
        if(has(Qzc::BaseSkillLevels))
            baseLevel = has(Qzc::WideBaseSkills) ? msg->getU16() : msg->getU8();
        // Only skills 0 to 6 have a percent byte; for the others nothing is read and 0 is set.
        const int percent = skill <= 6 ? msg->getU8() : 0;
        // Looked up again for every skill, while the reads above go on whether or not a player is
        // found.
        if(LocalPlayer* player = localPlayer()) {
            player->setSkill(static_cast<Qzc::Skill>(skill), level, percent);
            player->setBaseSkill(static_cast<Qzc::Skill>(skill), baseLevel);
        }
    }
}

void ProtocolGame::parsePlayerState(const InputMessagePtr& msg)
{
    const int states = has(Qzc::WidePlayerState) ? msg->getU16() : msg->getU8();
    if(LocalPlayer* player = localPlayer())
        player->setStates(states);
}

void ProtocolGame::parsePlayerCancelAttack(const InputMessagePtr& msg)
{
    // Without the feature the message is empty, and 0 is passed as the sequence.
    const uint32 sequence = has(Qzc::ActionSequence) ? msg->getU32() : 0;
    g_game.processAttackCancel(sequence);
}

void ProtocolGame::parseSpellCooldown(const InputMessagePtr& msg)
{
    // The id is read before the duration. Nothing is stored in the player: the cooldown goes to
    // scripts alone, as in the two handlers that follow.
    const int spellId = msg->getU8();
    const uint32 millis = msg->getU32();
    raiseGameEvent("onSpellCooldown", spellId, millis);
}

void ProtocolGame::parseSpellGroupCooldown(const InputMessagePtr& msg)
{
    const int groupId = msg->getU8();
    const uint32 millis = msg->getU32();
    raiseGameEvent("onSpellGroupCooldown", groupId, millis);
}

void ProtocolGame::parseMultiUseCooldown(const InputMessagePtr& msg)
{
    const uint32 millis = msg->getU32();
    raiseGameEvent("onMultiUseCooldown", millis);
}

void ProtocolGame::parsePlayerModes(const InputMessagePtr& msg)
{
    const int fightMode = msg->getU8();
    const int chaseMode = msg->getU8();
    const bool safeFight = msg->getU8() != 0;
    // Clients without this byte report mode 0, so processPlayerModes gets four values either way.
    const int pvpMode = has(Qzc::PvpModeByte) ? msg->getU8() : 0;
    g_game.processPlayerModes(fightMode, chaseMode, safeFight, pvpMode);
}

void ProtocolGame::parseCancelWalk(const InputMessagePtr& msg)
{
    g_game.processWalkCancel(static_cast<Qzc::Direction>(msg->getU8()));
}

void ProtocolGame::parseWalkWait(const InputMessagePtr& msg)
{
    // The field is 16 bits wide, so one message can ask for a lock of at most 65535. Without a
    // local player it is read and ignored.
    const int millis = msg->getU16();
    if(LocalPlayer* player = localPlayer())
        player->lockWalk(millis);
}
