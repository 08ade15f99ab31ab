// Serves one signed release over HTTPS on 127.0.0.1, for scripts/run-launcher.sh:
//   fake_release_server <key-dir> <server-dir> <version> <sequence> <release-dir> [<name>=<dir>...]
// The files of <release-dir> make the release ("Zorvanex.exe" among them); each <dir> goes in
// whole as a ZIP archive under <name>. The signing key in <key-dir> is made on first use and
// kept. It prints "port <n>", "authority <file>" and "key <hex>", then serves until SIGINT or
// SIGTERM.
#include <tools/launcher/fakereleaseserver.h>
#include <tools/launcher/releasegenerator.h>

#include <tests/support/zipwriter.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t s_stop = 0;

void requestStop(int)
{
    s_stop = 1;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    if(!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

// Regular files under dir by their "/"-separated paths relative to it.
std::map<std::string, std::string> filesUnder(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for(const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if(entry.is_regular_file())
            files[fs::relative(entry.path(), dir).generic_string()] = readFile(entry.path());
    return files;
}

std::string archiveOf(const fs::path& dir)
{
    test::ZipWriter zip;
    for(const auto& [path, bytes] : filesUnder(dir))
        zip.add(path, bytes);
    return zip.bytes();
}

} // namespace

int main(int argc, char** argv)
{
    if(argc < 6) {
        std::cerr << "usage: fake_release_server <key-dir> <server-dir> <version> <sequence> <release-dir> "
                     "[<name>=<dir>...]\n";
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    try {
        std::map<std::string, std::string> files = filesUnder(argv[5]);
        for(int i = 6; i < argc; ++i) {
            std::string argument = argv[i];
            size_t equals = argument.find('=');
            if(equals == std::string::npos || equals == 0)
                throw std::runtime_error("expected <name>=<dir>: " + argument);
            files[argument.substr(0, equals)] = archiveOf(argument.substr(equals + 1));
        }
        auto client = files.find("Zorvanex.exe");
        if(client == files.end())
            throw std::runtime_error("the release folder holds no Zorvanex.exe");
        const std::string clientBytes = client->second;
        files.erase(client);

        tools::FakeReleaseServer server(argv[2]);
        tools::ReleaseGenerator generator(argv[1]);
        tools::GeneratedRelease release = generator.make(argv[3], std::stoll(argv[4]), clientBytes, files);
        tools::ReleaseGenerator::publish(server, release);
        std::cout << "port " << server.port() << "\nauthority " << server.authorityFile() << "\nkey "
                  << generator.publicKeyHex() << std::endl;
        while(!s_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch(const std::exception& error) {
        std::cerr << "fake_release_server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
