#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls done until it holds or the time runs out; true when it held. For tests that wait on
// another process, where no clock of ours can be moved on. The default time is long: a process
// on a machine busy with the rest of the test run (under Wine above all) can be slow, and a wait
// that holds ends as soon as it does.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds time = std::chrono::minutes(2),
                       std::chrono::milliseconds interval = std::chrono::milliseconds(50))
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    while(!done()) {
        if(std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}
