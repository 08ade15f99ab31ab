#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <framework/core/logger.h>

namespace test {

/// Captures what is written to standard output (the logger's lines among it) while it lives.
/// A burst that the logger was counting before is summed up before the capture starts, not in it.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        g_logger.endBurst();
        m_previous = std::cout.rdbuf(m_buffer.rdbuf());
    }
    ~StdoutCapture() { std::cout.rdbuf(m_previous); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string text() const { return m_buffer.str(); }
    void clear() { m_buffer.str(std::string()); }

    /// How often a text occurs in what was captured.
    size_t count(const std::string& needle) const
    {
        const std::string all = text();
        size_t n = 0;
        for(size_t pos = all.find(needle); pos != std::string::npos; pos = all.find(needle, pos + 1))
            ++n;
        return n;
    }

    /// The logged errors: each runs from an error prefix to the next one.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> lines;
        const std::string all = text();
        size_t pos = 0;
        while((pos = all.find("ERROR: ", pos)) != std::string::npos) {
            const size_t end = all.find("\nERROR: ", pos + 1);
            lines.push_back(all.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            pos = end == std::string::npos ? all.size() : end + 1;
        }
        return lines;
    }

private:
    std::stringstream m_buffer;
    std::streambuf* m_previous = nullptr;
};

} // namespace test
