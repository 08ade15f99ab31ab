#include <client/placeholders/placeholdermapgame.h>

#include <map>
#include <utility>

#include <client/objects/creature.h>
#include <client/objects/item.h>

namespace PlaceholderMapGame {

namespace {

struct State
{
    std::map<int, int> modes;
    bool answer = true;
    std::vector<std::string> calls;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

bool useProjectile(const ItemPtr& item, int64 aimX, int64 aimY, int floor)
{
    state().calls.push_back("useProjectile " + std::to_string(item ? item->getId() : 0) + " " + std::to_string(aimX) +
                            " " + std::to_string(aimY) + " " + std::to_string(floor));
    return state().answer;
}

int getAbilityMode(int slot)
{
    const auto it = state().modes.find(slot);
    return it == state().modes.end() ? 0 : it->second;
}

bool castAbility(int slot, const CreaturePtr& creature)
{
    state().calls.push_back("castAbility " + std::to_string(slot) + " " +
                            std::to_string(creature ? creature->getId() : 0));
    return state().answer;
}

bool castGroundAbility(int slot, const Position& pos)
{
    state().calls.push_back("castGroundAbility " + std::to_string(slot) + " " + std::to_string(pos.x) + "," +
                            std::to_string(pos.y) + "," + std::to_string(pos.z));
    return state().answer;
}

void setAbilityMode(int slot, int mode)
{
    state().modes[slot] = mode;
}

void setAnswer(bool answer)
{
    state().answer = answer;
}

std::vector<std::string> takeCalls()
{
    return std::exchange(state().calls, {});
}

void reset()
{
    state() = State();
}

} // namespace PlaceholderMapGame
