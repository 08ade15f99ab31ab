#include <tests/scripts/scripttree.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The scripts that take no arguments: each would install, build or format whatever it was
// given, so --help tells the usage and any other word is refused, both before anything starts.
TEST(NoArguments, HelpOrARefusalBeforeAnything)
{
    for(const std::string script : {"setup.sh", "format.sh", "checkformat.sh"}) {
        const std::string usage = "Usage: scripts/" + script + "\n";
        for(const char* help : {"--help", "-h"})
            EXPECT_EQ(runTouchingNothing(script, {help}, 0).rfind(usage, 0), 0u) << script << " " << help;
        expectRefused(script,
                      {
                          {{"--windows"}, "takes no arguments, not \"--windows\""},
                          {{"all"}, "takes no arguments, not \"all\""},
                          {{"--help", "now"}, "takes no arguments, not \"--help\""},
                      },
                      usage);
    }
}

} // namespace
