// A stand-in for the game client in launcher tests. It takes the client's single-instance
// lock "Local\MordunZorvane.PlayerClient" unless told otherwise, then behaves as ZX_FAKE_CLIENT
// says:
//   "run:<ms>"     hold the lock for <ms> milliseconds, ready for input, then exit 0;
//   "exit:<code>"  exit with <code> at once, without taking the lock.
// ZX_FAKE_CLIENT_LOCK_SUFFIX is appended to the lock's name (tests running side by side each
// watch their own). With ZX_FAKE_CLIENT_REPORT set it first writes there the working folder and
// the open descriptors (see fakeclientsystem.h).
#include <tools/launcher/fakeclientsystem.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main()
{
    namespace fake = tools::fakeclient;
    if(const char* path = std::getenv("ZX_FAKE_CLIENT_REPORT")) {
        // Listed before the report file is opened, so that it does not count itself.
        std::string lines = fake::processReport();
        std::ofstream(path, std::ios::binary) << lines;
    }
    const char* mode = std::getenv("ZX_FAKE_CLIENT");
    std::string behaviour = mode ? mode : "run:0";
    if(behaviour.compare(0, 5, "exit:") == 0)
        return std::atoi(behaviour.c_str() + 5);
    std::string name = "Local\\MordunZorvane.PlayerClient";
    if(const char* suffix = std::getenv("ZX_FAKE_CLIENT_LOCK_SUFFIX"))
        name += suffix;
    if(!fake::takeInstanceLock(name))
        return 3;
    int millis = behaviour.compare(0, 4, "run:") == 0 ? std::atoi(behaviour.c_str() + 4) : 0;
    fake::stayReady(std::chrono::milliseconds(millis));
    return 0;
}
