#pragma once

#include <launcher/error.h>

#include <cstdint>
#include <string>

namespace launcher {

// One message from the worker to the window.
struct guiUpdate
{
    std::string Text;
    int Percent = 0;
    // The operation has ended.
    bool Done = false;
    bool Ready = false;
    bool Available = false;
    bool ClientStarted = false;
    bool InstallNeeded = false;
    bool RepairNeeded = false;
    int64_t DownloadBytes = 0;
    int64_t DiskBytes = 0;
    std::string Version;
    std::string Next;
    std::string Phase;
    Status Err;

    bool closesAfterLaunch() const { return Done && ClientStarted && !Err; }
};

} // namespace launcher
