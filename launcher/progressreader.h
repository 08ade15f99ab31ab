#pragma once

#include <launcher/bytesource.h>

#include <chrono>
#include <cstdint>

namespace launcher {

struct Engine;

// Reports the progress of a download while its body is read, at most once per 80 ms and at
// the end of the body, and stops at the next read once the engine's work is cancelled.
class progressReader : public ByteSource
{
public:
    progressReader(ByteSource& reader, const Engine& engine) : m_reader(reader), m_engine(engine) {}

    Expected<size_t> read(char* data, size_t size) override;

private:
    ByteSource& m_reader;
    const Engine& m_engine;
    int64_t m_read = 0;
    std::chrono::steady_clock::time_point m_last{};
};

} // namespace launcher
