/*
 * Runs the launcher from its arguments to its exit code. Entry::run parses the flags, chooses and
 * creates the root, locks it and only then builds the engine, because the cleanup that follows
 * needs the lock. With an action flag one operation runs and its result is printed as JSON;
 * without one the window opens. Failures take one of two ways, depending on whether they come
 * before the lock is tried or from the lock and the engine. The engine is closed before the lock,
 * on which its work in the root depends.
 */
#include <launcher/digestcache.h>
#include <launcher/entry.h>
#include <launcher/flagset.h>
#include <launcher/installshortcuts.h>
#include <launcher/launcherwindow.h>
#include <launcher/textcodec.h>
#include <launcher/uninstall.h>
#include <launcher/platform/paths.h>

namespace launcher {
namespace {

constexpr const char* s_program = "ZorvanexLauncher";
constexpr const char* s_startupErrorName = "launcher-startup-error.json";

FlagSet launcherFlags()
{
    using Kind = FlagSet::Kind;
    FlagSet flags;
    flags.add("preview-dpi", Kind::Integer, "0", "operator layout preview: 96, 120 or 144 DPI");
    flags.add("preview-workarea", Kind::Text, "", "operator layout preview, e.g. 1366x728");
    flags.add("root", Kind::Text, "", "operator installation root (default: per-user Zorvane installation)");
    flags.add("install", Kind::Boolean, "false", "install signed runtime into an empty managed installation");
    flags.add("repair", Kind::Boolean, "false", "verify and repair using authenticated release metadata");
    flags.add("verify", Kind::Boolean, "false", "verify installed signed release");
    flags.add("update", Kind::Boolean, "false", "update installed release");
    flags.add("play", Kind::Boolean, "false", "verify and launch client; wait for clean exit");
    flags.add("result", Kind::Text, "", "write machine-readable result for local operator tests");
    flags.add("uninstall-cleanup", Kind::Boolean, "false",
              "remove authenticated installed runtime files; retain user data");
    return flags;
}

// Flags such as "root", "result" and the previews only adjust a run and are no action; with them
// alone the window opens.
bool hasAction(const FlagSet& flags)
{
    for(const char* name : {"verify", "update", "play", "uninstall-cleanup", "install", "repair"})
        if(flags.boolean(name))
            return true;
    return false;
}

// The root to use: the flag's, else the managed one; made absolute and clean.
Expected<std::string> chooseRoot(const std::string& given, const BuildSettings& settings)
{
    std::string root = given;
    if(root.empty()) {
        auto managed = managedRoot(settings);
        if(!managed)
            return managed.error();
        root = *managed;
    }
    // The path is brought into the internal form first, so that the tests below need to look for
    // '/' alone.
    root = platform::internalPath(root);
    if(!platform::isAbsolutePath(root)) {
        auto here = platform::workingDirectory();
        if(!here)
            return here.error();
        // Rooted without a drive (\zx\x): beneath the root of the working folder's drive or share,
        // as the system itself reads such a path.
        if(root.front() == '/')
            root = std::string(platform::volumeOf(*here)) + root;
        else
            root = *here + "/" + root;
    }
    // A relative "games" given in the folder "/home/x" ends up as "/home/x/games".
    return platform::cleanSystemPath(root);
}

// Does what it can and reports nothing: the caller already has an error to show, and a second one
// about this copy would not help.
void writeStartupError(const std::string& root, const std::string& json)
{
    auto dir = platform::RootDir::open(root);
    if(!dir)
        return;
    // createExclusive does not take over an existing file, so the copy of an earlier start has to
    // go first.
    dir->remove(s_startupErrorName);
    auto file = dir->createExclusive(s_startupErrorName, 0600);
    if(!file)
        return;
    file->write(json.data(), json.size());
    file->close();
}

// When several action flags are given, one operation runs, chosen in the order of these tests:
// "play" together with "update" only updates. Verification is what remains, so this is called only
// when hasAction found a flag.
Status runOperation(Engine& engine, const FlagSet& flags, Result& result)
{
    // Lives until the operation returns, so that all its steps share one digest cache.
    OperationDigests digests(engine);
    if(flags.boolean("uninstall-cleanup"))
        return cleanupReleases(engine, result);
    if(flags.boolean("update") || flags.boolean("install") || flags.boolean("repair"))
        return engine.updateWithIntegration(result);
    if(flags.boolean("play"))
        return engine.play(result);
    return engine.verify(result);
}

// One run of the launcher. It keeps references to the settings and both streams, which therefore
// must outlive it.
class Entry
{
public:
    Entry(const BuildSettings& settings, std::ostream& out, std::ostream& err)
        : m_settings(settings), m_out(out), m_err(err), m_flags(launcherFlags())
    {}

    int run(const std::vector<std::string>& arguments);

private:
    // A failure before the lock: the window shows it; a scripted run gets the failed result.
    int earlyFailure(const Error& error)
    {
        // Without an action flag the exit code tells whether the window opened: 0 if it did, even
        // though what it shows is an error.
        if(!m_action)
            return guiError(nullptr, error, preview()) ? 0 : 1;
        Result result;
        return output(result, error);
    }
    // The lock or the engine failed: the result tells; without an action flag the root keeps
    // a copy for the window and the window shows the error.
    int startupFailure(const std::string& root, const Error& error)
    {
        Result result;
        int code = output(result, error);
        // Code 2 means the result file could not be written; output has then reported that, and
        // neither the copy nor the window follows.
        if(code != 2 && !m_action) {
            writeStartupError(root, encodeResult(result));
            guiError(nullptr, error, preview());
        }
        return code;
    }
    WindowPreview preview() const
    {
        return WindowPreview{static_cast<int>(m_flags.integer("preview-dpi")), m_flags.text("preview-workarea")};
    }
    // Prints the result (and writes the result file); 0, 1 or 2.
    int output(Result& result, const Status& error);

    const BuildSettings& m_settings;
    std::ostream& m_out;
    std::ostream& m_err;
    FlagSet m_flags;
    bool m_action = false;
};

// Codes: 0 for success, 1 for a failed operation, 2 when the result file could not be written. The
// file comes first, so with code 2 no JSON is printed. On success result.ok stays as the operation
// left it.
int Entry::output(Result& result, const Status& error)
{
    if(error) {
        result.ok = false;
        result.error = error->text;
    }
    std::string json = encodeResult(result);
    std::string resultFile = m_flags.text("result");
    if(!resultFile.empty()) {
        if(Status writeError = platform::writePrivateFile(resultFile, json)) {
            m_err << writeError->text << "\n";
            return 2;
        }
    }
    m_out << json << "\n";
    m_out.flush();
    return error ? 1 : 0;
}

int Entry::run(const std::vector<std::string>& arguments)
{
    switch(m_flags.parse(arguments)) {
    // Help and rejected arguments both end the run before a folder is created or a lock taken; the
    // usage text goes to the error stream, which leaves the output stream to the JSON result.
    case FlagSet::Outcome::Help: m_err << m_flags.usage(s_program); return 0;
    case FlagSet::Outcome::Rejected: m_err << m_flags.error() << "\n" << m_flags.usage(s_program); return 2;
    case FlagSet::Outcome::Parsed: break;
    }
    m_action = hasAction(m_flags);

    // The path is not used here; when it cannot be found, the run ends before anything on disk is
    // touched.
    if(auto executable = platform::executablePath(); !executable)
        return earlyFailure(executable.error());
    auto root = chooseRoot(m_flags.text("root"), m_settings);
    if(!root)
        return earlyFailure(root.error());
    // Creates the folder if needed, so that lockRoot and newEngine find one.
    if(Status error = prepareRoot(*root))
        return earlyFailure(*error);

    Result result;
    auto lock = platform::lockRoot(*root);
    if(!lock)
        return startupFailure(*root, lock.error());
    auto engine = newEngine(*root, m_settings);
    if(!engine) {
        // The lock is given up before the failure is shown, since the window may stay open for
        // long and would otherwise keep other launchers out.
        platform::closeLock(*lock);
        return startupFailure(*root, engine.error());
    }
    engine->installationLock = *lock;
    engine->removeAbandonedStaging();
    // At the start alone: later, the window's own thread may be writing a temporary.
    engine->removeAbandonedTemporaries();
    auto managed = managedRoot(m_settings);
    // Shortcuts belong to the managed installation alone, so a run with another root gets no
    // AfterInstall step. ASCII case is ignored, so a root typed in other letters still counts as
    // the managed one. If managedRoot fails, the run goes on without shortcuts.
    if(managed && asciiLower(platform::cleanSystemPath(*managed)) == asciiLower(*root)) {
        // The callback holds the address of the engine inside this local variable, so the engine
        // must not be moved or copied for use elsewhere after this point.
        Engine* self = &*engine;
        engine->AfterInstall = [self] { return installLauncherShortcuts(*self); };
    }

    int code = 0;
    if(!m_action) {
        // A window that cannot open has done nothing of what it was started for.
        if(!guiError(&*engine, std::nullopt, preview()))
            code = 1;
    } else {
        Status error = runOperation(*engine, m_flags, result);
        code = output(result, error);
    }
    // The lock goes last: another launcher can enter only when this one no longer has the root
    // open.
    engine->close();
    platform::closeLock(*lock);
    return code;
}

} // namespace

int runLauncher(const std::vector<std::string>& arguments, const BuildSettings& settings, std::ostream& out,
                std::ostream& err)
{
    platform::ignoreBrokenPipes();
    return Entry(settings, out, err).run(arguments);
}

} // namespace launcher
