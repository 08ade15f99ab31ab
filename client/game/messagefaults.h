#pragma once

#include <array>

// Faults that one server message may repeat thousands of times, each line with numbers of its
// own so that the logger's repeat bound never folds them: the first of each kind in a message
// is logged in full, the rest are only counted, and one line per kind sums them up when the
// message ends.
class MessageFaults
{
public:
    enum Kind { TooManyThings, KindCount };

    // Whether a fault of this kind is logged in full: outside a message always, inside one only
    // the first of its kind.
    bool admit(Kind kind);

    // Brackets one message; the outermost end logs the counts and starts afresh.
    void beginMessage() { ++m_depth; }
    void endMessage();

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
    std::array<int, KindCount> m_seen{};
    int m_depth = 0;
};
