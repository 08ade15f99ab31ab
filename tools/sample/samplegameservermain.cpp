// The sample's game server for scripts/run.sh:
//   sample_game_server <cert.pem> <key.pem>
// It prints "port <n>" and "rsa <modulus>", then one line per event (see samplegameserver.h),
// "session over" when a logged-in client has gone and "fault <text>" for each fault of the
// server as it comes. It runs until SIGINT or SIGTERM (the scripts that start it stop it with the client), so that a
// player who logged out can log in again.
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <vector>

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
    bool over = false;
    size_t faultsTold = 0;
    for(;;) {
        for(const std::string& line : server.poll())
            std::cout << line << std::endl;
        if(server.sessionOver() != over) {
            over = !over;
            if(over)
                std::cout << "session over" << std::endl;
        }
        const std::vector<std::string> faults = server.faults();
        for(; faultsTold < faults.size(); ++faultsTold)
            std::cout << "fault " << faults[faultsTold] << std::endl;
        if(s_stop)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
