// The ability functions of the session: reads of the ability state by slot, and the casts and
// upgrades that the game's action rules and that state allow.
#include <client/game/game.h>

#include <algorithm>

#include <client/game/abilitystate.h>
#include <client/map/map.h>
#include <client/objects/creature.h>

namespace {

// Greatest age of the identities snapshot that isTabTarget accepts, in the unit of
// AbilityState::clientNow(). The casts use identities without this limit.
constexpr double kIdentitiesMaxAge = 1000;

// The values slotTargetModes holds for a slot. A slot without an entry reads as 0, which is none
// of these, so both cast functions refuse it.
enum TargetMode {
    TargetMonster = 1,
    TargetGround = 2,
    TargetNone = 3,
    TargetMonsterAlt = 4,
    TargetPlayer = 5,
    TargetSelfOrNone = 6,
};

// The cast keeps only the low 8 bits: 256 addresses slot 0 and -1 addresses slot 255. Callers are
// expected to pass 0 to 255.
uint8 slotOf(int slot)
{
    return static_cast<uint8>(slot);
}

// Returns a copy, not a reference into the map, so the result stays valid when the state changes
// later.
template<typename Map>
auto entryOr(const Map& map, const typename Map::key_type& key, typename Map::mapped_type fallback)
{
    const auto it = map.find(key);
    return it != map.end() ? it->second : fallback;
}

// The remaining time until a server time, never negative.
int remainingUntil(uint32 end)
{
    const AbilityState& state = abilityState();
    // The int32 cast makes an end already passed count as negative, which max turns into 0: end
    // 100 at server time 130 gives -30, then 0.
    return std::max(0, static_cast<int32>(end - state.serverNow(AbilityState::clientNow())));
}

// The identity of a creature, when the last snapshot saw this very creature object.
const CreatureIdentity* identityOf(const CreaturePtr& creature)
{
    const auto& identities = abilityState().identities;
    const auto it = identities.find(creature->getId());
    // The id alone is not enough, since another object may carry the same id; the instance serial
    // must match too.
    if(it == identities.end() || it->second.serial != creature->getInstanceSerial())
        return nullptr;
    // The pointer leads into the identities map, so callers use it at once and do not keep it.
    return &it->second;
}

} // namespace

void Game::syncAbilities()
{
    if(m_online && m_protocolGame)
        m_protocolGame->sendAbilitySync();
}

std::string Game::getChampionKit() const
{
    return abilityState().championKit;
}

std::string Game::getAbilityName(int slot) const
{
    return entryOr(abilityState().slotNames, slotOf(slot), std::string());
}

int Game::getAbilityMana(int slot) const
{
    return entryOr(abilityState().slotMana, slotOf(slot), 0);
}

// A missing row and a missing key both read as 0, so a caller cannot tell them from a stored 0.
uint32 Game::getAbilityRankField(int slot, const std::string& key) const
{
    const auto& rows = abilityState().rankRows;
    const auto row = rows.find(slotOf(slot));
    return row != rows.end() ? entryOr(row->second, key, 0u) : 0u;
}

uint32 Game::getAbilityUnspent() const
{
    const AbilityState& state = abilityState();
    return state.rankPointsTotal - state.rankPointsSpent;
}

bool Game::upgradeAbility(int slot)
{
    const AbilityState& state = abilityState();
    if(!canPerformGameAction() || state.rankSchema == 0 || state.rankRevision == 0 ||
       state.rankPointsTotal == state.rankPointsSpent)
        return false;
    // The rank row must describe the ability now in the slot. With no row, rank and cap are both
    // 0, and 0 >= 0 refuses the upgrade even when the ids agree. Rank 2 of cap 3 passes, 3 of 3
    // does not.
    if(getAbilityRankField(slot, "id") != static_cast<uint32>(getAbility(slot)) ||
       getAbilityRankField(slot, "rank") >= getAbilityRankField(slot, "cap"))
        return false;
    m_protocolGame->sendAbilityUpgrade(slotOf(slot));
    // True means the request was sent; rank and points are not changed here.
    return true;
}

bool Game::isTabTarget(const CreaturePtr& creature)
{
    if(!canPerformGameAction() || !creature)
        return false;
    if(!creature->isMonster() || creature->isRemoved() || creature->getHealthPercent() == 0 || !creature->canBeSeen())
        return false;
    // The map must still hold this same object under its id, so a pointer kept after the creature
    // was replaced is refused. The target must also be on the player's floor.
    if(g_map.getCreatureById(creature->getId()) != creature || !m_localPlayer ||
       m_localPlayer->getPosition().z != creature->getPosition().z)
        return false;
    const AbilityState& state = abilityState();
    if(state.session == 0 || AbilityState::clientNow() - state.identitiesTime > kIdentitiesMaxAge)
        return false;
    const CreatureIdentity* identity = identityOf(creature);
    return identity && identity->targetable;
}

int Game::getAbilityMode(int slot) const
{
    return entryOr(abilityState().slotTargetModes, slotOf(slot), 0);
}

int Game::getAbility(int slot) const
{
    return entryOr(abilityState().slotAbilities, slotOf(slot), uint16(0));
}

int Game::getAbilityCooldown(int slot) const
{
    // Cooldowns are stored by ability id, not by slot, so two slots with the same ability show the
    // same time.
    const uint32 end = entryOr(abilityState().cooldownEnds, static_cast<uint16>(getAbility(slot)), 0u);
    return end == 0 ? 0 : remainingUntil(end);
}

int Game::getAbilityCooldownTotal(int slot) const
{
    const int id = getAbility(slot);
    return id == 0 ? 0 : static_cast<int>(entryOr(abilityState().cooldownTotals, static_cast<uint16>(id), 0u));
}

int Game::getAbilityActive(int slot) const
{
    const int id = getAbility(slot);
    if(!m_localPlayer || id == 0)
        return 0;
    const CreatureIdentity* identity = identityOf(m_localPlayer);
    if(!identity)
        return 0;
    // The first running presentation of this ability cast by the local player decides the result.
    // The stamp must equal that of the player's current identity, so one left from an earlier
    // identity is passed over.
    for(const auto& [presentationId, presentation] : abilityState().presentations) {
        const bool running = presentation.style == 2 || presentation.style == 3;
        if(presentation.abilityId != id || presentation.casterId != m_localPlayer->getId() ||
           presentation.casterStamp != identity->stamp || !running)
            continue;
        // An end time of 0 gives 0 although the presentation is running, so 0 does not prove the
        // ability inactive.
        return presentation.endTime == 0 ? 0 : remainingUntil(presentation.endTime);
    }
    return 0;
}

bool Game::castAbility(int slot, const CreaturePtr& creature)
{
    const int mode = getAbilityMode(slot);
    const auto abilityId = static_cast<uint16>(getAbility(slot));
    if(mode == TargetNone || mode == TargetSelfOrNone) {
        if(abilityId == 0 || !canPerformGameAction())
            return false;
        // Only the local player is sent as a target in this mode. Any other creature, or none,
        // falls through to the cast with id 0 and stamp 0.
        if(mode == TargetSelfOrNone && creature && creature->isLocalPlayer()) {
            const CreatureIdentity* identity = creature->isRemoved() ? nullptr : identityOf(creature);
            if(!identity)
                return false;
            m_protocolGame->sendAbilityCast(slotOf(slot), abilityId, creature->getId(), identity->stamp);
            return true;
        }
        m_protocolGame->sendAbilityCast(slotOf(slot), abilityId, 0, 0);
        return true;
    }
    // Ground abilities and slots without a mode stop here; the former go through
    // castGroundAbility.
    if(mode != TargetMonster && mode != TargetMonsterAlt && mode != TargetPlayer)
        return false;
    if(!creature || creature->isRemoved())
        return false;
    if(mode == TargetPlayer ? !creature->isPlayer() : !creature->isMonster())
        return false;
    if(!canPerformGameAction() || abilityId == 0)
        return false;
    // The stamp sent with the id comes from the snapshot, so a creature the snapshot does not know
    // cannot be targeted.
    const CreatureIdentity* identity = identityOf(creature);
    if(!identity)
        return false;
    m_protocolGame->sendAbilityCast(slotOf(slot), abilityId, creature->getId(), identity->stamp);
    return true;
}

bool Game::castGroundAbility(int slot, const Position& position)
{
    const auto abilityId = static_cast<uint16>(getAbility(slot));
    if(getAbilityMode(slot) != TargetGround || abilityId == 0 || !position.isValid() || !canPerformGameAction())
        return false;
    m_protocolGame->sendGroundAbilityCast(slotOf(slot), abilityId, position);
    return true;
}
