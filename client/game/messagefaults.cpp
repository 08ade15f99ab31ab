/*
 * Limits repeated fault logging within one message. Between beginMessage and the matching
 * endMessage, admit lets the first fault of each text and caller through and counts the rest. The
 * outermost end logs the totals and empties the list. The static s_parsing lets code without
 * access to the parser's object reach the same counts.
 */
#include <client/game/messagefaults.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

MessageFaults* MessageFaults::s_parsing = nullptr;

bool MessageFaults::admit(std::string_view kind, std::string_view caller)
{
    if(m_depth == 0)
        return true;
    const auto seen = std::find_if(m_seen.begin(), m_seen.end(),
                                   [&](const Seen& entry) { return entry.kind == kind && entry.caller == caller; });
    if(seen != m_seen.end()) {
        ++seen->count;
        return false;
    }
    m_seen.push_back({kind, caller, 1});
    return true;
}

void MessageFaults::beginMessage()
{
    // Only an outermost begin may claim s_parsing, and an object that already holds it keeps it.
    if(m_depth++ == 0 && !s_parsing)
        s_parsing = this;
}

void MessageFaults::endMessage()
{
    if(--m_depth > 0)
        return;
    if(s_parsing == this)
        s_parsing = nullptr;
    // The places that log one text share its count line, in the order the text was first met.
    std::vector<std::pair<std::string_view, int>> more;
    for(const Seen& entry : m_seen) {
        const auto total =
            std::find_if(more.begin(), more.end(), [&](const auto& text) { return text.first == entry.kind; });
        // The first of each entry was already logged, so counts of 5 and 3 for one text add up to
        // 4 + 2 = 6 more.
        if(total != more.end())
            total->second += entry.count - 1;
        else
            more.emplace_back(entry.kind, entry.count - 1);
    }
    for(const auto& [kind, count] : more) {
        if(count > 0)
            g_logger.error(stdext::format("%s: %d more in this message", std::string(kind), count));
    }
    m_seen.clear();
}
