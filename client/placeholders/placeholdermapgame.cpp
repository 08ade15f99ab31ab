/*
 * Writes each projectile use down as one text line and returns a preset answer, both kept in one
 * shared state.
 */
#include <client/placeholders/placeholdermapgame.h>

#include <utility>

#include <client/objects/item.h>

namespace PlaceholderMapGame {

namespace {

struct State
{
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
    // A null item is written as id 0, so the line keeps its four numbers.
    state().calls.push_back("useProjectile " + std::to_string(item ? item->getId() : 0) + " " + std::to_string(aimX) +
                            " " + std::to_string(aimY) + " " + std::to_string(floor));
    return state().answer;
}

void setAnswer(bool answer)
{
    state().answer = answer;
}

std::vector<std::string> takeCalls()
{
    // Empties the list but leaves the answer alone; reset restores both.
    return std::exchange(state().calls, {});
}

void reset()
{
    state() = State();
}

} // namespace PlaceholderMapGame
