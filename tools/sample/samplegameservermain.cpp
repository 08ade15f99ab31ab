// The sample's game server for scripts/run.sh:
//   sample_game_server <cert.pem> <key.pem>
// It prints "port <n>" and "rsa <modulus>", then one line per event (see samplegameserver.h),
// and ends when a client that logged in has gone, or on SIGINT or SIGTERM.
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
    for(bool over = false; !s_stop && !over;) {
        // Whether it is over is asked first, so that the lines that led there are printed too.
        over = server.sessionOver();
        for(const std::string& line : server.poll())
            std::cout << line << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
