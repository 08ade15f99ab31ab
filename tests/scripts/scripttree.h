#pragma once

#include <tests/support/runprogram.h>
#include <tests/support/tempdir.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// A copy of one of the tree's scripts in a tree of its own, beside stand-ins for the scripts it
// calls and for the tools it runs (cmake, ctest, wine). Each stand-in writes its name and
// arguments to the tree's call log and succeeds, so that a run shows what the script would have
// installed, built and tested, and changes nothing outside the tree.
class ScriptTree
{
public:
    // The script's path under scripts/, e.g. "test.sh".
    explicit ScriptTree(const std::string& script);

    // Runs the copy with the arguments, from the tree's top, with ZX_JOBS 2, none of the demo's
    // folders given and the environment's entries over it.
    test::ProgramResult run(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment = {}) const;
    // Puts a stand-in at the path under the tree, which logs its call and then runs the shell
    // commands, in place of a program the script builds or of a stand-in made already. It does
    // not count among newEntries().
    void addProgram(const std::string& relative, const std::string& then = "exit 0");
    // Makes a folder under the tree, not counted among newEntries() either; its path.
    std::string addFolder(const std::string& relative);
    // The path of an entry under the tree.
    std::string file(const std::string& relative) const { return m_tree.file(relative); }
    // The stand-ins' calls in order, one line each: the name, then the arguments.
    std::vector<std::string> calls() const;
    // What the tree holds now that it did not hold when it was made (the call log aside).
    std::vector<std::string> newEntries() const;

private:
    // A stand-in that logs its call, then runs the shell commands.
    void addStandIn(const std::string& relative, const std::string& then = "exit 0") const;
    std::set<std::string> entries() const;

    test::TempDir m_tree;
    std::string m_script;
    std::set<std::string> m_initial;
};

// Runs a fresh copy of the script with the arguments and checks that it ends with the exit code
// having started nothing: no stand-in called, the tree as it was. Returns its output.
std::string runTouchingNothing(const std::string& script, const std::vector<std::string>& arguments, int exitCode);

// Arguments that a script refuses, and what it says of them.
struct Refusal
{
    std::vector<std::string> arguments;
    const char* told;
};

// Each refusal ends with exit code 2 having started nothing, its output telling
// "scripts/<script>: <told>" and holding the usage's mark.
void expectRefused(const std::string& script, const std::vector<Refusal>& refusals, const std::string& usageMark);
