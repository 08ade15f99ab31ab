#include <tests/scripts/scripttree.h>
#include <tests/support/scopedenv.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* s_callLog = "calls.log";

} // namespace

// The script's path is made from m_tree, so that member has to stay declared before m_script.
ScriptTree::ScriptTree(const std::string& script) : m_script(m_tree.file("scripts/" + script))
{
    // copy_file makes no folders, so this one has to be there first.
    m_tree.makeDir("scripts");
    fs::copy_file(fs::path(ZX_SOURCE_DIR) / "scripts" / script, m_script);
    // The scripts' shared functions, as they are: they call the stand-ins below.
    fs::copy(fs::path(ZX_SOURCE_DIR) / "scripts" / "lib", m_tree.file("scripts/lib"), fs::copy_options::recursive);
    // The script under test keeps its real copy: for setup.sh, only the other three are replaced.
    for(const std::string helper : {"setup.sh", "checkformat.sh", "windeps.sh", "sample-pki.sh"})
        if(helper != script)
            addStandIn("scripts/" + helper);
    // No client of this user runs.
    addStandIn("scripts/client-running.sh", "exit 1");
    addStandIn("tests/support/winsummary.sh");
    for(const char* tool : {"ctest", "wineserver"})
        addStandIn(std::string("tools/") + tool);
    // Wine tells a version and makes the prefix's registry, as Wine's first start does.
    addStandIn("tools/wine", "[ \"$1\" = wineboot ] && mkdir -p \"$WINEPREFIX\" && : >\"$WINEPREFIX/system.reg\"\n"
                             "[ \"$1\" = --version ] && echo wine-8.0\nexit 0");
    // A configure step makes its build folder, where the scripts then run ctest.
    addStandIn("tools/cmake", "[ \"$1\" = -S ] && mkdir -p \"$4\"\nexit 0");
    // Taken last, so that nothing laid out above counts as new.
    m_initial = entries();
}

void ScriptTree::addStandIn(const std::string& relative, const std::string& then) const
{
    // The log gets the bare file name, without folders: tools/cmake called with --build x writes
    // "cmake --build x". Appending keeps the calls in order.
    const std::string name = fs::path(relative).filename().string();
    const std::string file = m_tree.write(relative, "#!/bin/sh\necho \"" + name + " $*\" >>\"" +
                                                        m_tree.file(s_callLog) + "\"\n" + then + "\n");
    fs::permissions(file, fs::perms::owner_all);
}

void ScriptTree::addProgram(const std::string& relative, const std::string& then)
{
    addStandIn(relative, then);
    // Notes the whole tree again, so programs are added before a run: what an earlier run left
    // behind would no longer count as new.
    m_initial = entries();
}

std::string ScriptTree::addFolder(const std::string& relative)
{
    const std::string folder = m_tree.makeDir(relative);
    m_initial = entries();
    return folder;
}

test::ProgramResult ScriptTree::run(const std::vector<std::string>& arguments,
                                    const std::map<std::string, std::string>& environment) const
{
    const char* path = std::getenv("PATH");
    // The tree's tools come first and so hide installed ones of the same name, while the rest of
    // the path still supplies the shell's ordinary commands. An unset PATH counts as empty.
    const std::string tools = m_tree.file("tools") + ":" + (path ? path : "");
    test::ScopedEnv searched("PATH", tools.c_str());
    test::ScopedEnv jobs("ZX_JOBS", "2");
    test::ScopedEnv build("ZX_DEMO_BUILD", nullptr);
    test::ScopedEnv programs("ZX_DEMO_PROGRAMS", nullptr);
    test::ScopedEnv installation("ZX_DEMO_ROOT", nullptr);
    // Set after the defaults above, so that a caller's value wins, and kept in the vector so that
    // they hold until the script has ended.
    std::vector<std::unique_ptr<test::ScopedEnv>> given;
    for(const auto& [name, value] : environment)
        given.push_back(std::make_unique<test::ScopedEnv>(name.c_str(), value.c_str()));
    return test::runProgram(m_script, arguments, m_tree.path().string());
}

std::vector<std::string> ScriptTree::calls() const
{
    std::istringstream log(m_tree.read(s_callLog));
    std::vector<std::string> lines;
    for(std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

std::set<std::string> ScriptTree::entries() const
{
    std::set<std::string> found;
    for(const fs::directory_entry& entry : fs::recursive_directory_iterator(m_tree.path()))
        found.insert(fs::relative(entry.path(), m_tree.path()).string());
    found.erase(s_callLog);
    return found;
}

// Shows additions alone, in sorted order; a file changed or removed does not appear.
std::vector<std::string> ScriptTree::newEntries() const
{
    std::vector<std::string> added;
    for(const std::string& entry : entries())
        if(!m_initial.count(entry))
            added.push_back(entry);
    return added;
}

std::string runTouchingNothing(const std::string& script, const std::vector<std::string>& arguments, int exitCode)
{
    ScriptTree tree(script);
    const test::ProgramResult result = tree.run(arguments);
    std::string named;
    for(const std::string& argument : arguments)
        named += " " + argument;
    EXPECT_EQ(result.exitCode, exitCode) << named << "\n" << result.output;
    // The text after << is evaluated only when the check fails, so front() is never asked of an
    // empty list. The same holds for the next check.
    EXPECT_TRUE(tree.calls().empty()) << named << "\n" << tree.calls().front();
    EXPECT_TRUE(tree.newEntries().empty()) << named << "\n" << tree.newEntries().front();
    return result.output;
}

void expectRefused(const std::string& script, const std::vector<Refusal>& refusals, const std::string& usageMark)
{
    for(const Refusal& refusal : refusals) {
        // Each refusal gets a tree of its own, so one run's traces can't reach the next.
        const std::string output = runTouchingNothing(script, refusal.arguments, 2);
        EXPECT_NE(output.find("scripts/" + script + ": " + refusal.told), std::string::npos) << output;
        EXPECT_NE(output.find(usageMark), std::string::npos) << output;
    }
}
