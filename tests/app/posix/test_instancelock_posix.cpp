#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <framework/core/instancelock.h>
#include <framework/core/posix/posixinstancelock.h>

namespace {

// The socket form of the lock: probes, exec and the name's limit. Each test holds a name of its
// own, since CTest runs the tests of this file at the same time.
std::string lockName()
{
    return std::string("Local\\ZorvanexTest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Connects as another process's probe would: true when a holder exists. A holder that leaves
// probes queued makes the connect wait once the queue is full; the time-out bounds that wait.
bool probe(const std::string& name)
{
    const std::string address = posixinstancelock::socketName(name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::copy(address.begin(), address.end(), addr.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const bool held = ::connect(fd, reinterpret_cast<sockaddr*>(&addr),
                                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size())) == 0;
    ::close(fd);
    return held;
}

} // namespace

TEST(InstanceLock, SocketNameIsUidColonName)
{
    std::string expected(1, '\0');
    expected.append(std::to_string(::getuid()));
    expected.append(":Local\\MordunZorvane.PlayerClient");
    EXPECT_EQ(posixinstancelock::socketName("Local\\MordunZorvane.PlayerClient"), expected);
}

TEST(InstanceLock, HeldUntilReleasedAndProbeableWithoutTakingIt)
{
    InstanceLock first;
    ASSERT_EQ(first.create(lockName()), InstanceLock::Result::Created);
    EXPECT_TRUE(probe(lockName()));
    EXPECT_TRUE(probe(lockName())); // probing does not take or break it

    InstanceLock second;
    EXPECT_EQ(second.create(lockName()), InstanceLock::Result::AlreadyExists);
    EXPECT_FALSE(second.isHeld());

    first.release();
    EXPECT_FALSE(probe(lockName()));
    EXPECT_EQ(second.create(lockName()), InstanceLock::Result::Created);
}

TEST(InstanceLock, ProbesNeverPileUp)
{
    InstanceLock lock;
    ASSERT_EQ(lock.create(lockName()), InstanceLock::Result::Created);
    for(int i = 0; i < 20; ++i)
        ASSERT_TRUE(probe(lockName())) << "probe " << i;
    lock.release();
    EXPECT_FALSE(probe(lockName()));
}

TEST(InstanceLock, IsNotInheritedAcrossExec)
{
    // The pipe closes on exec too: end of file tells the parent the exec has happened.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if(child == 0) {
        ::close(ready[0]);
        InstanceLock lock;
        const char ok = lock.create(lockName()) == InstanceLock::Result::Created ? '1' : '0';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    char rest = 0;
    EXPECT_EQ(::read(ready[0], &rest, 1), 0);
    // The child still runs, as another program, without the lock. The kernel may release the
    // socket a moment after the pipe, so the probe is given a bounded while to see it gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while(probe(lockName()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(probe(lockName()));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
}

TEST(InstanceLock, NameTooLongFailsWithTheError)
{
    InstanceLock lock;
    EXPECT_EQ(lock.create(std::string(200, 'x')), InstanceLock::Result::Failed);
    EXPECT_EQ(lock.error(), ENAMETOOLONG);
}
