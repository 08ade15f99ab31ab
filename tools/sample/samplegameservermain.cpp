// The sample's game server for scripts/run.sh:
//   sample_game_server <cert.pem> <key.pem>
// It prints "port <n>" and "rsa <modulus>", then one line per event (see samplegameserver.h),
// and runs until SIGINT or SIGTERM (the scripts that start it stop it with the client), so that a
// player who logged out can log in again.
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include <tools/sample/samplegameserver.h>

namespace {

volatile std::sig_atomic_t s_stop = 0;

void requestStop(int)
{
    s_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 3) {
        std::cerr << "usage: sample_game_server <cert.pem> <key.pem>\n";
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    SampleGameServer server(argv[1], argv[2]);
    if(server.port() == 0) {
        for(const std::string& fault : server.faults())
            std::cerr << fault << "\n";
        return 1;
    }
    std::cout << "port " << server.port() << "\nrsa " << server.rsaModulus() << std::endl;
    // The lines that came before a stop are printed too.
    for(;;) {
        for(const std::string& line : server.poll())
            std::cout << line << std::endl;
        if(s_stop)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
