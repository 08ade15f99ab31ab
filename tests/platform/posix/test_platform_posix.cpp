// The POSIX forms of the directories: the root and the temporary folder from TMPDIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <framework/platform/platform.h>

namespace {

// Sets an environment variable for the lifetime of the object and restores the old value.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if(const char* old = std::getenv(name))
            m_old = old;
        if(value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if(m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(Platform, RootAndTemporaryFolderEndWithSlash)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path("/");
    EXPECT_EQ(g_platform.getCurrentDir(), "//");
    std::filesystem::current_path(previous);

    {
        ScopedEnv tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(g_platform.getTempPath(), "/var/tmp/");
    }
    {
        ScopedEnv tmp("TMPDIR", nullptr);
        EXPECT_EQ(g_platform.getTempPath(), "/tmp/");
    }
}
