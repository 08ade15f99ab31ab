#pragma once

#include <string>
#include <utility>
#include <vector>

#include <client/objects/localplayeractions.h>

namespace test {

// Local player actions that write each call down ("walk 1", "autoWalk 0 1 1", "stop",
// "rescheduleHeldWalk") instead of reaching a game session; whether actions are allowed and what
// walk answers are set by the test (both true at first).
class RecordedPlayerActions
{
public:
    RecordedPlayerActions()
    {
        LocalPlayerActions actions;
        actions.canPerformGameAction = [this] { return m_canPerform; };
        actions.walk = [this](Qzc::Direction direction) {
            m_calls.push_back("walk " + std::to_string(direction));
            return m_walkAnswer;
        };
        actions.autoWalk = [this](const std::vector<Qzc::Direction>& directions) {
            std::string line = "autoWalk";
            for(Qzc::Direction direction : directions)
                line += " " + std::to_string(direction);
            m_calls.push_back(line);
        };
        actions.stop = [this] { m_calls.push_back("stop"); };
        actions.rescheduleHeldWalk = [this] { m_calls.push_back("rescheduleHeldWalk"); };
        LocalPlayerActions::install(std::move(actions));
    }
    ~RecordedPlayerActions() { LocalPlayerActions::install({}); }
    RecordedPlayerActions(const RecordedPlayerActions&) = delete;
    RecordedPlayerActions& operator=(const RecordedPlayerActions&) = delete;

    void setCanPerformGameAction(bool can) { m_canPerform = can; }
    void setWalkAnswer(bool answer) { m_walkAnswer = answer; }
    // The calls so far, and forgets them.
    std::vector<std::string> takeCalls() { return std::exchange(m_calls, {}); }

private:
    bool m_canPerform = true;
    bool m_walkAnswer = true;
    std::vector<std::string> m_calls;
};

} // namespace test
