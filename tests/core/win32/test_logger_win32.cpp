// The log file's name on Windows: UTF-8 from the engine, Latin-1 for the system.
#include <framework/core/logger.h>
#include <framework/stdext/win32/widetext.h>
#include <tests/support/tempdir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads in text mode, so a CRLF on disk comes back as a single newline; a file that cannot be
// opened gives an empty string.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes through the wide form because path.string() would convert to the system's code page, not
// UTF-8.
std::string utf8Name(const std::filesystem::path& path)
{
    return stdext::wide_to_utf8(path.wstring());
}

TEST(LoggerWindows, ALogFileInAFolderWithAccentsIsWrittenAndRotatedThere)
{
    test::TempDir dir;
    const std::filesystem::path folder = dir.path() / L"Andr\u00E9";
    std::filesystem::create_directory(folder);
    const std::filesystem::path file = folder / L"client.log";

    Logger logger;
    // Either line fits in 32 bytes but not both (23 + 24 with their newlines), so the second one
    // moves the first to client.log.1.
    logger.setLogFileLimit(32);
    testing::internal::CaptureStdout();
    logger.setLogFile(utf8Name(file));
    logger.info("first line in the file");
    logger.info("second line in the file");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "first line in the file\nsecond line in the file\n");
    EXPECT_EQ(readText(folder / L"client.log.1"), "first line in the file\n");
    // The logger is still alive here, so the line must have reached the file without waiting for
    // its destructor.
    EXPECT_EQ(readText(file), "second line in the file\n");
}

// Latin-1 cannot hold the letter: the name without it would be another folder's file.
TEST(LoggerWindows, ANameLatin1CannotHoldIsRefused)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / L"a\u0142");
    // This folder must exist: without it, a name that had lost its letter could not be opened
    // either, and the last checks would prove nothing.
    std::filesystem::create_directory(dir.path() / L"a");
    const std::string name = utf8Name(dir.path() / L"a\u0142" / L"client.log");

    Logger logger;
    testing::internal::CaptureStdout();
    logger.setLogFile(name);
    logger.info("nowhere");
    const std::string out = testing::internal::GetCapturedStdout();

    // The refusal is itself logged to stdout, and later messages still arrive there.
    EXPECT_EQ(out, "ERROR: Unable to save log to '" + name + "'\nnowhere\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / L"a" / L"client.log"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / L"a\u0142" / L"client.log"));
}

} // namespace
