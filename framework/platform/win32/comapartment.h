#pragma once

// The calling thread in a single-threaded COM apartment while the object lives. The shell's
// calls ask it of their caller: handlers of web addresses built on COM fail on a thread without
// one. The thread that made the object destroys it.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False when the thread was in another kind of apartment already, which then stays.
    bool isEntered() const { return m_entered; }

private:
    bool m_entered = false;
};
