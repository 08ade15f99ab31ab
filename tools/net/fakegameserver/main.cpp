// Runs the fake game server from the command line for manual tests:
//   fake_game_server <cert.pem> <key.pem> <scenario file> [feature numbers...]
// It prints the port, then every decoded client message as it arrives, and stops when the
// scenario has run and the client has gone.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include <tools/net/fakegameserver/fakegameserver.h>

int main(int argc, char** argv)
{
    if(argc < 4) {
        std::cerr << "usage: fake_game_server <cert.pem> <key.pem> <scenario> [features...]\n";
        return 2;
    }
    fgs::FakeGameServer::Options options;
    options.certFile = argv[1];
    options.keyFile = argv[2];
    try {
        options.scenario = fgs::Scenario::load(argv[3]);
        for(int i = 4; i < argc; ++i)
            options.session.features.insert(std::stoi(argv[i]));
    } catch(const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    fgs::FakeGameServer server(options);
    if(server.port() == 0) {
        for(const std::string& fault : server.faults())
            std::cerr << fault << "\n";
        return 1;
    }
    std::cout << "port " << server.port() << std::endl;
    size_t shown = 0;
    while(!(server.scenarioDone() && server.clientClosed())) {
        const std::vector<std::string> lines = server.log();
        for(; shown < lines.size(); ++shown)
            std::cout << lines[shown] << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for(const std::string& fault : server.faults())
        std::cerr << fault << "\n";
    return server.faults().empty() ? 0 : 1;
}
