#pragma once

#include <framework/core/logger.h>

#include <string>
#include <string_view>
#include <vector>

// Faults that one server message may repeat thousands of times, in turns or with numbers of
// their own so that the logger's repeat bound never folds them: the first of each kind in a
// message is logged in full, the rest are only counted, and one line per text sums them up when
// the message ends.
class MessageFaults
{
public:
    // Whether a fault is logged in full: outside a message always, inside one only the first
    // of its kind. A kind is a text and the function that meets it, both of static storage
    // (a literal and __PRETTY_FUNCTION__); the functions that meet one text share its count.
    bool admit(std::string_view kind, std::string_view caller = {});

    // Brackets one message; the outermost end logs the counts and starts afresh.
    void beginMessage();
    void endMessage();

    // Whether a fault that a record meets outside the protocol (in the game's handlers and
    // objects) is logged in full: always between messages, inside one as the faults of the
    // message being parsed admit it.
    static bool admitParsed(std::string_view kind, std::string_view caller = {})
    {
        return !s_parsing || s_parsing->admit(kind, caller);
    }

    // Ends the message it was made for however the parse leaves.
    class Scope
    {
    public:
        explicit Scope(MessageFaults& faults) : m_faults(faults) { m_faults.beginMessage(); }
        ~Scope() { m_faults.endMessage(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MessageFaults& m_faults;
    };

private:
    struct Seen
    {
        std::string_view kind;
        std::string_view caller;
        int count;
    };

    // One entry per kind met in this message: as many as there are places that log a fault.
    std::vector<Seen> m_seen;
    int m_depth = 0;
    static MessageFaults* s_parsing;
};

// Logs a fault of a record as logTraceError does, the kind followed by the details (a string
// expression, only evaluated when the fault is logged in full), folded per message by `faults`.
#define logRecordFault(faults, kind, ...)                                                                              \
    do {                                                                                                               \
        if((faults).admit(kind, __PRETTY_FUNCTION__))                                                                  \
            logTraceError(std::string(kind) __VA_OPT__(+(__VA_ARGS__)));                                               \
    } while(false)

// The same for a fault that a record meets outside the protocol (in the game's objects): folded
// per message while one is parsed, logged as logTraceError does otherwise.
#define logParsedFault(kind)                                                                                           \
    do {                                                                                                               \
        if(MessageFaults::admitParsed(kind, __PRETTY_FUNCTION__))                                                      \
            logTraceError(kind);                                                                                       \
    } while(false)
