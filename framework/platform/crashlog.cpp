/*
 * Splits a finished crash report into log lines and then logs whether it was saved.
 */
#include <framework/platform/crashlog.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

#include <cstring>
#include <string>

void crashlog::logReport(const char* report, size_t length, bool saved, const char* fileName)
{
    for(size_t start = 0; start < length;) {
        const void* found = std::memchr(report + start, '\n', length - start);
        // Without a final newline the rest is the last line; with one, no empty line follows:
        // "a\nb\n" logs a and b.
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - report) : length;
        g_logger.info(std::string(report + start, end - start));
        start = end + 1;
    }
    if(saved)
        g_logger.info(stdext::format("Crash report saved to file %s", fileName));
    else
        g_logger.error("Failed to save crash report!");
}
