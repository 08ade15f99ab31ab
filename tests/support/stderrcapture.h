#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace test {

/// Captures what is written to the standard error stream while it lives.
class StderrCapture
{
public:
    StderrCapture() : m_previous(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    ~StderrCapture() { std::cerr.rdbuf(m_previous); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const { return m_buffer.str(); }

private:
    std::stringstream m_buffer;
    std::streambuf* m_previous;
};

} // namespace test
