#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

// What the client process tests share.
constexpr const char* kLockName = "Local\\MordunZorvane.PlayerClient";

// Boxes that the client shows before its window exists go to standard error alone here.
const std::map<std::string, std::string> kNoDisplay = {{"DISPLAY", ""}};

// Script lines that end the client once a file "stop" appears in its working directory.
constexpr const char* kEndsOnStopFile = R"(
    g_dispatcher.cycleEvent(function()
      local stop = io.open("stop", "r")
      if stop then stop:close() g_app.exit() end
    end, 10)
)";

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

inline int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for(size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Waits for the client's box of that title and closes it with the key (an X key name), as a
// user would.
void closeBox(const std::string& title, const std::string& key);

inline void closeFatalBox(const std::string& key)
{
    closeBox("FATAL ERROR", key);
}

// Why the clients of this test program could meet a single-instance lock that is not the
// test's; empty when they cannot (posix/ and win32/ beside this file).
std::string clientSessionUnavailable();

class ClientProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if(const std::string reason = clientSessionUnavailable(); !reason.empty())
            GTEST_SKIP() << "the client tests need a session of their own, so that a running client's "
                            "instance lock cannot stop them: "
                         << reason;
    }
};
