/*
 * Drives a real window on an X display and checks its pixels, title, input events, clipboard,
 * refresh rate and size. The injector plays both the user and an outside observer, while callbacks
 * set by the fixture record the window's events for take to hand over. Events are handled when the
 * window is polled, so the cases wait through pumpUntil, which polls and tests a condition.
 * Clipboard cases run xclip as a second program through Child and keep polling meanwhile, because
 * the window itself has to answer xclip's requests.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include <framework/platform/win32window.h>
#include <tests/support/xinjector.h>

// POSIX leaves this declaration to the program. Passing it on gives a child the same environment,
// and with it the same display.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The part of an event that the cases compare. Modifiers and positions are left out and read from
// the fixture's last event or from the window.
struct Seen
{
    Fw::InputEventType type;
    int key; // key code, button or wheel direction
    std::string text;
    bool operator==(const Seen&) const = default;
};

// Lets GoogleTest print a differing list readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << seen.type << ", " << seen.key << ", \"" << seen.text << "\"}";
}

// A program started with a pipe on its standard input and one on its output.
class Child
{
public:
    // When a pipe or the start fails, m_pid stays or becomes -1, which started() reports; there is
    // no exception to catch.
    explicit Child(const std::vector<std::string>& argv)
    {
        int in[2], out[2];
        if(pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not hold the writing end of its own input, or it would never see that
        // input end.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> args;
        for(const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        // The argument list must end in a null pointer. The others point into argv, which outlives
        // the call.
        args.push_back(nullptr);
        if(posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copies of these two ends; the parent keeps only the opposite ones.
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = out[0];
        // Reads must not block: xclip waits for the window to answer, and the window answers only
        // while this thread goes on polling it.
        fcntl(m_output, F_SETFL, O_NONBLOCK);
    }
    // Ends and reaps a child that still runs, such as an xclip that holds the clipboard. One
    // already reaped is left alone, since its process id may belong to another by then.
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
        // Makes a second call do nothing. The destructor calls this again, and the number could by
        // then name another open file.
        m_input = -1;
    }
    // Collects output; true once the child has ended.
    bool poll()
    {
        char buffer[256];
        ssize_t count = 0;
        // Stops at 0, the end of the output, or at -1, which is also what an empty non-blocking
        // pipe gives.
        while((count = read(m_output, buffer, sizeof(buffer))) > 0)
            m_text.append(buffer, static_cast<size_t>(count));
        int status = 0;
        // WNOHANG returns 0 at once while the child runs. After it has been reaped, waitpid is not
        // called again and the answer stays true.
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
    // Stays empty when the command cannot be started. Only standard output is collected, not the
    // exit status.
    std::string output;
    if(FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while(fgets(buffer, sizeof(buffer), pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The rate that xrandr marks as current, rounded; -1 when it marks none.
int xrandrCurrentRate()
{
    const std::string output = run("xrandr --current");
    const size_t star = output.find('*');
    if(star == std::string::npos)
        return -1;
    // The star follows the rate directly, so the number runs from after the last space up to the
    // star: "75.00*" gives 75.00, rounded to 75.
    const size_t start = output.find_last_of(' ', star) + 1;
    return static_cast<int>(std::lround(std::stod(output.substr(start, star - start))));
}

// Opens a fresh window for each case and turns its callbacks into a list that can be compared.
class X11WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running without a display.
        ASSERT_TRUE(injector.isOpen()) << "no display";
        window.init();
        window.setOnInputEvent([this](const InputEvent& event) {
            // Seen has one number for three kinds of event, so buttons and wheel directions
            // replace the key code where the type calls for it.
            int key = event.keyCode;
            if(event.type == Fw::MousePress || event.type == Fw::MouseRelease)
                key = event.mouseButton;
            else if(event.type == Fw::MouseWheel)
                key = event.wheelDirection;
            events.push_back({event.type, key, event.keyText});
            last = event;
        });
        window.setOnClose([this] { ++closes; });
        window.show();
        // The server shows the window in its own time; a case that began earlier could send input
        // to a window not there yet.
        ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    }

    void TearDown() override { window.terminate(); }

    // Polls the window as the frame loop does until the condition holds, for a few seconds at most.
    template<typename Condition>
    bool pumpUntil(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while(std::chrono::steady_clock::now() < deadline) {
            // Polls before testing, so the condition sees what has just arrived. The short sleep
            // leaves time for the server and other programs.
            window.poll();
            if(done())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Polls until the events seen include the expected count, then hands them over.
    std::vector<Seen> take(size_t count)
    {
        // The result is ignored on purpose of the comparison: after a timeout the caller gets the
        // shorter list, and its check prints what did arrive.
        pumpUntil([&] { return events.size() >= count; });
        // Picks up surplus events already waiting, so that one too many fails the comparison too.
        window.poll();
        std::vector<Seen> taken;
        taken.swap(events);
        return taken;
    }

    void focus()
    {
        injector.focus(window.windowHandle());
        ASSERT_TRUE(pumpUntil([&] { return window.hasFocus(); }));
        // Drops whatever arrived while the focus changed, so a case starts from an empty list.
        events.clear();
    }

    WIN32Window window;
    XInjector injector;
    std::vector<Seen> events;
    InputEvent last;
    int closes = 0;
};

TEST_F(X11WindowTest, OpensWithACurrentContextAndShowsWhatWasClearedTo)
{
    // Exact sizes: the test display has to be 1280x1024.
    EXPECT_EQ(window.getSize(), Size(600, 480));
    EXPECT_EQ(window.getDisplaySize(), Size(1280, 1024));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr) << "no current GL context";
    EXPECT_STRNE(version, "");

    // Vertical sync may be unavailable here; asking must do no harm.
    window.setVerticalSync(true);

    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    unsigned char rgba[4] = {};
    glReadPixels(300, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The cleared colour in bytes: 0.2 * 255 = 51 (0x33), 0.4 * 255 = 102 (0x66) and 0.6 * 255 =
    // 153 (0x99).
    EXPECT_NEAR(rgba[0], 51, 1);
    EXPECT_NEAR(rgba[1], 102, 1);
    EXPECT_NEAR(rgba[2], 153, 1);
    window.swapBuffers();
    glFinish();

    const std::uintptr_t handle = window.windowHandle();
    ASSERT_TRUE(pumpUntil([&] { return injector.pixel(handle, 300, 240) == 0x336699; }))
        << std::hex << injector.pixel(handle, 300, 240);
    EXPECT_EQ(injector.pixel(handle, 1, 1), 0x336699);
    EXPECT_TRUE(injector.screenshot(handle, std::string(ZX_TEST_BINARY_DIR) + "/x11window.ppm"));

    window.setTitle("Mor\xF0un");
    EXPECT_EQ(injector.windowName(handle), "Mor\xF0un");
}

TEST_F(X11WindowTest, KeysArriveAsInputEvents)
{
    focus();
    injector.tap("a");
    EXPECT_EQ(take(4), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyA, ""},
                                          {Fw::KeyPress, Fw::KeyA, ""},
                                          {Fw::KeyText, 0, "a"},
                                          {Fw::KeyUp, Fw::KeyA, ""}}));

    // Modifiers travel in the events, never as keys of their own.
    injector.key("Shift_L", true);
    injector.key("a", true);
    ASSERT_EQ(take(3),
              (std::vector<Seen>{{Fw::KeyDown, Fw::KeyA, ""}, {Fw::KeyPress, Fw::KeyA, ""}, {Fw::KeyText, 0, "A"}}));
    EXPECT_EQ(last.keyboardModifiers, Fw::KeyboardShiftModifier);
    injector.key("a", false);
    injector.key("Shift_L", false);
    // Shift's release leaves no event, so the only one is that of the letter.
    EXPECT_EQ(take(1), (std::vector<Seen>{{Fw::KeyUp, Fw::KeyA, ""}}));

    injector.tap("Up");
    EXPECT_EQ(take(3), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyArrowUp, ""},
                                          {Fw::KeyPress, Fw::KeyArrowUp, ""},
                                          {Fw::KeyUp, Fw::KeyArrowUp, ""}}));

    // Num Lock off: keypad 8 is a keypad key; on: it types its digit only.
    injector.tap("KP_8");
    EXPECT_EQ(take(3), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyNumpad8, ""},
                                          {Fw::KeyPress, Fw::KeyNumpad8, ""},
                                          {Fw::KeyUp, Fw::KeyNumpad8, ""}}));
    injector.tap("Num_Lock");
    EXPECT_EQ(take(3), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyNumLock, ""},
                                          {Fw::KeyPress, Fw::KeyNumLock, ""},
                                          {Fw::KeyUp, Fw::KeyNumLock, ""}}));
    injector.tap("KP_8");
    EXPECT_EQ(take(1), (std::vector<Seen>{{Fw::KeyText, 0, "8"}}));
    injector.tap("Num_Lock");
    take(3);

    // Alt+F4 asks to close and is no key.
    injector.key("Alt_L", true);
    injector.tap("F4");
    injector.key("Alt_L", false);
    ASSERT_TRUE(pumpUntil([&] { return closes == 1; }));
    // A last poll brings in any key event that follows the close request.
    window.poll();
    EXPECT_TRUE(events.empty());
}

TEST_F(X11WindowTest, PointerButtonsAndWheelArriveAsInputEvents)
{
    focus();
    const std::uintptr_t handle = window.windowHandle();
    injector.moveTo(handle, 100, 50);
    ASSERT_TRUE(pumpUntil([&] { return window.getMousePosition() == Point(100, 50); }));
    EXPECT_EQ(last.type, Fw::MouseMove);
    events.clear();

    injector.click(1);
    injector.click(3);
    injector.click(2);
    EXPECT_EQ(take(6), (std::vector<Seen>{{Fw::MousePress, Fw::MouseLeftButton, ""},
                                          {Fw::MouseRelease, Fw::MouseLeftButton, ""},
                                          {Fw::MousePress, Fw::MouseRightButton, ""},
                                          {Fw::MouseRelease, Fw::MouseRightButton, ""},
                                          {Fw::MousePress, Fw::MouseMidButton, ""},
                                          {Fw::MouseRelease, Fw::MouseMidButton, ""}}));
    EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseLeftButton));

    injector.click(4);
    injector.click(5);
    EXPECT_EQ(take(2),
              (std::vector<Seen>{{Fw::MouseWheel, Fw::MouseWheelUp, ""}, {Fw::MouseWheel, Fw::MouseWheelDown, ""}}));

    // Dragged off the left edge while held: the captured pointer reads 0 there.
    injector.button(1, true);
    // Waits for the press to register, since the capture depends on the button being held when the
    // pointer leaves.
    ASSERT_TRUE(pumpUntil([&] { return window.isMouseButtonPressed(Fw::MouseLeftButton); }));
    injector.moveTo(handle, -20, 30);
    ASSERT_TRUE(pumpUntil([&] { return window.getMousePosition() == Point(0, 30); })) << window.getMousePosition().x;
    injector.button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !window.isMouseButtonPressed(Fw::MouseLeftButton); }));
}

// Copies in both directions, with the window's text in Latin-1 and the other program's in UTF-8.
TEST_F(X11WindowTest, ClipboardRoundTripsWithAnotherProgram)
{
    window.setClipboardText("caf\xE9");
    {
        Child paste({"xclip", "-selection", "clipboard", "-o"});
        ASSERT_TRUE(paste.started());
        paste.closeInput();
        // Polling the window is what serves the text; xclip ends once it has received and printed
        // it.
        ASSERT_TRUE(pumpUntil([&] { return paste.poll(); }));
        // The single byte E9 becomes the two bytes C3 A9 in UTF-8.
        EXPECT_EQ(paste.output(), "caf\xC3\xA9") << "served as UTF-8";
    }
    EXPECT_EQ(window.getClipboardText(), "caf\xE9");

    // Another program's copy: what Latin-1 cannot hold is dropped.
    Child copy({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", "2"});
    // With -quiet xclip stays in the foreground, so this process is the one that owns the
    // clipboard and that Child can end.
    ASSERT_TRUE(copy.started());
    copy.write("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    // xclip reads its input to the end before it takes the clipboard over.
    copy.closeInput();
    std::string text;
    ASSERT_TRUE(pumpUntil([&] {
        text = window.getClipboardText();
        // Until xclip has taken over, a read may still give the window's own text or nothing, so
        // both mean keep waiting.
        return !text.empty() && text != "caf\xE9";
    }));
    // The euro sign is gone but the space before it stays, which leaves four bytes.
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
    // The last line may run past the wanted size and is cut there. 1 << 20 bytes are exactly 65536
    // lines, so nothing is cut then.
    text.resize(bytes);
    return text;
}

TEST_F(X11WindowTest, LargeClipboardTextsGoBothWaysAndARefusedCopyKeepsTheLastOne)
{
    const std::string ours = numberedLines(1 << 20, 'a');
    window.setClipboardText(ours);
    {
        Child paste({"xclip", "-selection", "clipboard", "-o"});
        ASSERT_TRUE(paste.started());
        paste.closeInput();
        ASSERT_TRUE(pumpUntil([&] { return paste.poll(); }));
        EXPECT_EQ(paste.output().size(), ours.size());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte
        // each; the sizes above give the first hint.
        EXPECT_TRUE(paste.output() == ours);
    }

    const std::string theirs = numberedLines(1 << 20, 'b');
    Child copy({"xclip", "-selection", "clipboard", "-i", "-quiet"});
    ASSERT_TRUE(copy.started());
    // The text is far larger than a pipe holds, so this call waits while xclip reads it.
    copy.write(theirs);
    copy.closeInput();
    std::string text;
    ASSERT_TRUE(pumpUntil([&] {
        text = window.getClipboardText();
        // Both texts have the same length, so only the mark b tells xclip's text from the window's
        // own.
        return text.size() == theirs.size() && text[0] == 'b';
    })) << text.size();
    EXPECT_TRUE(text == theirs);

    // Too large to take over: the other program keeps the clipboard.
    window.setClipboardText(std::string(17 << 20, 'c'));
    // 17 MiB is over what the window takes, and the refusal must come before it claims the
    // clipboard: the read still finds xclip's text.
    EXPECT_TRUE(window.getClipboardText() == theirs);
}

TEST_F(X11WindowTest, RefreshRateIsTheCurrentModes)
{
    // The server's own mode has no timing: the rate is unknown, which reads as 0.
    ASSERT_EQ(xrandrCurrentRate(), 0);
    EXPECT_EQ(window.queryRefreshRate(), 0);

    // The rate is the pixel clock over the total raster: 138.75 MHz / (1712 * 1083) is about
    // 74.83, which rounds to 75. The visible part stays 1280x1024. Each command runs only if the
    // one before succeeded.
    run("xrandr --newmode zx75 138.75 1280 1368 1496 1712 1024 1027 1034 1083 -hsync +vsync && "
        "xrandr --addmode screen zx75 && xrandr --output screen --mode zx75");
    // Makes sure that the mode was really switched before the window is asked; on failure the
    // message shows xrandr's own listing.
    ASSERT_EQ(xrandrCurrentRate(), 75) << run("xrandr --current");
    EXPECT_EQ(window.queryRefreshRate(), 75);
}

TEST_F(X11WindowTest, FullScreenTakesTheScreenAndGivesItBack)
{
    window.setFullscreen(true);
    ASSERT_TRUE(pumpUntil([&] { return window.getSize() == Size(1280, 1024); }));
    // The full-screen client area must start at the screen's corner, with no frame or offset left.
    EXPECT_EQ(window.getPosition(), Point(0, 0));
    window.setFullscreen(false);
    ASSERT_TRUE(pumpUntil([&] { return window.getSize() == Size(600, 480); }));
    // Back at 600x480 it is centred: half of the spare 680 columns is 340, half of the spare 544
    // rows is 272.
    EXPECT_EQ(window.getPosition(), Point(340, 272));
}

} // namespace
