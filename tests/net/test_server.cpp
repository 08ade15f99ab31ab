#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include <framework/net/server.h>

namespace {

std::set<int> openDescriptors()
{
    std::set<int> fds;
    if(DIR* dir = opendir("/proc/self/fd")) {
        // The listing's own descriptor is closed again at once: the next socket may take it.
        while(const dirent* entry = readdir(dir))
            if(entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(dir))
                fds.insert(std::atoi(entry->d_name));
        closedir(dir);
    }
    return fds;
}

// The address of the one listening socket among the descriptors opened since `before`.
bool findListener(const std::set<int>& before, sockaddr_in& address)
{
    for(const int fd : openDescriptors()) {
        int listening = 0;
        socklen_t length = sizeof(listening);
        if(before.count(fd) || getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
            continue;
        length = sizeof(address);
        return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    }
    return false;
}

// Connects with a blocking socket; the kernel completes the handshake before any accept.
int connectTo(const char* ip, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, ip, &address.sin_addr);
    const int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? 0 : errno;
    close(fd);
    return result;
}

} // namespace

TEST(Server, ListensOnEveryIpv4Address)
{
    const std::set<int> before = openDescriptors();
    const ServerPtr server = Server::create(0);
    ASSERT_TRUE(server);
    sockaddr_in address{};
    ASSERT_TRUE(findListener(before, address));
    EXPECT_EQ(address.sin_addr.s_addr, htonl(INADDR_ANY));
    const uint16_t port = ntohs(address.sin_port);
    EXPECT_EQ(connectTo("127.0.0.2", port), 0);
    server->close();

    // A listener on 127.0.0.1 alone refuses the same connection.
    const int loopbackOnly = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    ASSERT_EQ(bind(loopbackOnly, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
    ASSERT_EQ(listen(loopbackOnly, 4), 0);
    ASSERT_EQ(getsockname(loopbackOnly, reinterpret_cast<sockaddr*>(&local), &length), 0);
    EXPECT_EQ(connectTo("127.0.0.2", ntohs(local.sin_port)), ECONNREFUSED);
    close(loopbackOnly);
}
