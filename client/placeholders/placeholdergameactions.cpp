/*
 * Appends each walking call as a text line to one shared state, whose flags supply the answers,
 * until takeCalls or reset empties the list.
 */
#include <client/placeholders/placeholdergameactions.h>

#include <utility>

namespace PlaceholderGameActions {

namespace {

struct State
{
    bool canPerformGameAction = true;
    bool walkAnswer = true;
    std::vector<std::string> calls;
};

State& state()
{
    static State s;
    return s;
}

} // namespace


bool canPerformGameAction()
{
    return state().canPerformGameAction;
}

void setCanPerformGameAction(bool can)
{
    state().canPerformGameAction = can;
}

bool walk(Qzc::Direction direction)
{
    // The direction is written as its number, and the line is kept even when the answer is false.
    state().calls.push_back("walk " + std::to_string(direction));
    return state().walkAnswer;
}

void setWalkAnswer(bool answer)
{
    state().walkAnswer = answer;
}

void autoWalk(const std::vector<Qzc::Direction>& directions)
{
    // An empty path still leaves a bare "autoWalk" line.
    std::string line = "autoWalk";
    for(Qzc::Direction direction : directions)
        line += " " + std::to_string(direction);
    state().calls.push_back(line);
}

void stop()
{
    state().calls.push_back("stop");
}

void rescheduleHeldWalk()
{
    state().calls.push_back("rescheduleHeldWalk");
}

std::vector<std::string> takeCalls()
{
    // Moves the lines out and leaves an empty list, while both preset answers stay as they were.
    return std::exchange(state().calls, {});
}


void reset()
{
    state() = State();
}

} // namespace PlaceholderGameActions
