#pragma once

// Placed right after a singleton's definition with the same order: it is constructed just after
// the singleton and destroyed just before it. With ZORVANEX_SINGLETON_TRACE set in the
// environment each mark writes "construct <name>" and "destroy <name>" to standard error, so a
// test can compare the order of the real program with the expected one.
class SingletonMark
{
public:
    explicit SingletonMark(const char* name);
    ~SingletonMark();
    SingletonMark(const SingletonMark&) = delete;
    SingletonMark& operator=(const SingletonMark&) = delete;

private:
    const char* m_name;
};
