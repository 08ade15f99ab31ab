// Runs the fake game server from the command line for manual tests:
//   fake_game_server <cert.pem> <key.pem> <scenario file> [--arena <arena script>] [features...]
// It prints the port, then every decoded client message as it arrives, and stops when the
// scenario has run and the client has gone. With an arena script, the arena's server side
// answers the client's arena frames (queue, ready check and match).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <tools/net/fakegameserver/arenamatchserver.h>
#include <tools/net/fakegameserver/fakegameserver.h>

int main(int argc, char** argv)
{
    if(argc < 4) {
        std::cerr << "usage: fake_game_server <cert.pem> <key.pem> <scenario> [--arena <script>] [features...]\n";
        return 2;
    }
    fgs::FakeGameServer::Options options;
    options.certFile = argv[1];
    options.keyFile = argv[2];
    std::unique_ptr<fgs::arena::ArenaMatchServer> arena;
    std::optional<fgs::arena::MatchScript> script;
    try {
        options.scenario = fgs::Scenario::load(argv[3]);
        int i = 4;
        if(i + 1 < argc && std::string(argv[i]) == "--arena") {
            std::ifstream file(argv[i + 1]);
            std::stringstream text;
            text << file.rdbuf();
            if(!file)
                throw std::invalid_argument(std::string("cannot read ") + argv[i + 1]);
            script = fgs::arena::MatchScript::parse(text.str());
            i += 2;
        }
        for(; i < argc; ++i)
            options.session.features.insert(std::stoi(argv[i]));
        if(script)
            arena = std::make_unique<fgs::arena::ArenaMatchServer>(*script, options.session);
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
        if(arena) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            for(const std::string& record :
                arena->step(lines, std::chrono::duration_cast<std::chrono::milliseconds>(now).count()))
                server.push(record);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for(const std::string& fault : server.faults())
        std::cerr << fault << "\n";
    return server.faults().empty() ? 0 : 1;
}
