/*
 * Copies the build's identity into fixed static buffers ahead of a crash, so that filling a report
 * later only assigns pointers. Until setCrashReportFacts runs, each fact is an empty string.
 */
#include <framework/platform/crashfacts.h>

#include <framework/platform/crashhandler.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFactBytes = 256;

enum Fact { AppName, AppVersion, BuildCompiler, BuildDate, BuildType, BuildRevision, BuildCommit, FactCount };

char s_facts[FactCount][kFactBytes];

void copyFact(Fact fact, const std::string& text)
{
    // Leaves one byte for the terminator, so a text of 300 bytes keeps its first 255.
    const size_t length = std::min(text.size(), kFactBytes - 1);
    std::memcpy(s_facts[fact], text.data(), length);
    s_facts[fact][length] = '\0';
}

} // namespace

void crashfacts::fill(crashreport::Input& input)
{
    // The input gets pointers into the static buffers, not copies, so a later setCrashReportFacts
    // changes what it shows.
    input.appName = s_facts[AppName];
    input.appVersion = s_facts[AppVersion];
    input.buildCompiler = s_facts[BuildCompiler];
    input.buildDate = s_facts[BuildDate];
    input.buildType = s_facts[BuildType];
    input.buildRevision = s_facts[BuildRevision];
    input.buildCommit = s_facts[BuildCommit];
}

void setCrashReportFacts(const CrashReportFacts& facts)
{
    copyFact(AppName, facts.appName);
    copyFact(AppVersion, facts.appVersion);
    copyFact(BuildCompiler, facts.buildCompiler);
    copyFact(BuildDate, facts.buildDate);
    copyFact(BuildType, facts.buildType);
    copyFact(BuildRevision, facts.buildRevision);
    copyFact(BuildCommit, facts.buildCommit);
    crashfacts::refreshUtcOffset();
}
