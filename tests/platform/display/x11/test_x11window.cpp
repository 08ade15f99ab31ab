// The window on X11: the clipboard with another program, the display mode's refresh rate.
#include <tests/platform/display/windowtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>

extern char** environ;

namespace test {
namespace {

// A program started with a pipe on its standard input and one on its output.
class Child
{
public:
    explicit Child(const std::vector<std::string>& argv)
    {
        int in[2], out[2];
        if(pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> args;
        for(const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if(posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = out[0];
        fcntl(m_output, F_SETFL, O_NONBLOCK);
    }
    ~Child()
    {
        closeInput();
        if(m_output >= 0)
            close(m_output);
        if(m_pid > 0 && !m_exited) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }
    void write(const std::string& text)
    {
        if(::write(m_input, text.data(), text.size()) < 0)
            ADD_FAILURE() << "cannot write to the child";
    }
    void closeInput()
    {
        if(m_input >= 0)
            close(m_input);
        m_input = -1;
    }
    // Collects output; true once the child has ended.
    bool poll()
    {
        char buffer[256];
        ssize_t count = 0;
        while((count = read(m_output, buffer, sizeof(buffer))) > 0)
            m_text.append(buffer, static_cast<size_t>(count));
        int status = 0;
        if(!m_exited && waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_exited = true;
        return m_exited;
    }
    const std::string& output() const { return m_text; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    bool m_exited = false;
    std::string m_text;
};

// The output of a shell command.
std::string run(const std::string& command)
{
    std::string output;
    if(FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while(fgets(buffer, sizeof(buffer), pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The line of the mode that xrandr marks as current; empty when it marks none.
std::string xrandrCurrentModeLine()
{
    std::istringstream lines(run("xrandr --current"));
    for(std::string line; std::getline(lines, line);)
        if(line.find('*') != std::string::npos)
            return line;
    return std::string();
}

// The rate that xrandr marks as current, rounded; -1 when it marks none.
int xrandrCurrentRate()
{
    const std::string line = xrandrCurrentModeLine();
    const size_t star = line.find('*');
    if(star == std::string::npos)
        return -1;
    const size_t start = line.find_last_of(' ', star) + 1;
    return static_cast<int>(std::lround(std::stod(line.substr(start, star - start))));
}

// The name of the current mode.
std::string xrandrCurrentMode()
{
    std::istringstream words(xrandrCurrentModeLine());
    std::string name;
    words >> name;
    return name;
}

TEST_F(WindowTest, ClipboardRoundTripsWithAnotherProgram)
{
    window.setClipboardText("caf\xE9");
    {
        Child paste({"xclip", "-selection", "clipboard", "-o"});
        ASSERT_TRUE(paste.started());
        paste.closeInput();
        ASSERT_TRUE(pumpUntil([&] { return paste.poll(); }));
        EXPECT_EQ(paste.output(), "caf\xC3\xA9") << "served as UTF-8";
    }
    EXPECT_EQ(window.getClipboardText(), "caf\xE9");

    // Another program's copy: what Latin-1 cannot hold is dropped.
    Child copy({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", "2"});
    ASSERT_TRUE(copy.started());
    copy.write("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    copy.closeInput();
    std::string text;
    ASSERT_TRUE(pumpUntil([&] {
        text = window.getClipboardText();
        return !text.empty() && text != "caf\xE9";
    }));
    EXPECT_EQ(text, "\xE9t\xE9 ");
}

// A text of numbered lines, so that a piece lost or out of order shows.
std::string numberedLines(size_t bytes, char mark)
{
    std::string text;
    for(size_t line = 0; text.size() < bytes; ++line) {
        char record[17];
        std::snprintf(record, sizeof(record), "%c%014zu\n", mark, line);
        text += record;
    }
    text.resize(bytes);
    return text;
}

TEST_F(WindowTest, LargeClipboardTextsGoBothWaysAndARefusedCopyKeepsTheLastOne)
{
    const std::string ours = numberedLines(1 << 20, 'a');
    window.setClipboardText(ours);
    {
        Child paste({"xclip", "-selection", "clipboard", "-o"});
        ASSERT_TRUE(paste.started());
        paste.closeInput();
        ASSERT_TRUE(pumpUntil([&] { return paste.poll(); }));
        EXPECT_EQ(paste.output().size(), ours.size());
        EXPECT_TRUE(paste.output() == ours);
    }

    const std::string theirs = numberedLines(1 << 20, 'b');
    Child copy({"xclip", "-selection", "clipboard", "-i", "-quiet"});
    ASSERT_TRUE(copy.started());
    copy.write(theirs);
    copy.closeInput();
    std::string text;
    ASSERT_TRUE(pumpUntil([&] {
        text = window.getClipboardText();
        return text.size() == theirs.size() && text[0] == 'b';
    })) << text.size();
    EXPECT_TRUE(text == theirs);

    // Too large to take over: the other program keeps the clipboard.
    window.setClipboardText(std::string(17 << 20, 'c'));
    EXPECT_TRUE(window.getClipboardText() == theirs);
}

TEST_F(WindowTest, RefreshRateIsTheCurrentModes)
{
    // The server's own mode has no timing: the rate is unknown, which reads as 0.
    ASSERT_EQ(xrandrCurrentRate(), 0);
    EXPECT_EQ(window.queryRefreshRate(), 0);
    // The server is the whole program's: its own mode is current again at the end, the test's gone.
    struct ModeBack
    {
        std::string mode;
        ~ModeBack()
        {
            run("xrandr --output screen --mode " + mode + " && xrandr --delmode screen zx75 && xrandr --rmmode zx75");
        }
    } modeBack{xrandrCurrentMode()};

    run("xrandr --newmode zx75 138.75 1280 1368 1496 1712 1024 1027 1034 1083 -hsync +vsync && "
        "xrandr --addmode screen zx75 && xrandr --output screen --mode zx75");
    ASSERT_EQ(xrandrCurrentRate(), 75) << run("xrandr --current");
    EXPECT_EQ(window.queryRefreshRate(), 75);
}

} // namespace
} // namespace test
