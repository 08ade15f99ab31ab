#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls done until it holds or the time runs out; true when it held. For tests that wait on
// another process, where no clock of ours can be moved on.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds time = std::chrono::seconds(30),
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
