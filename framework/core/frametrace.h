#pragma once

#include <string>
#include <vector>

#include <framework/stdext/types.h>

// One presented frame, in microseconds since process start.
struct FrameTraceRecord
{
    int64 t_us = 0;
    int64 interval_us = 0;
    int64 render_us = 0;
    int64 swap_us = 0;
    int64 flush_us = 0;
    int64 mode = 0;
    int64 refresh_hz = 0;
    int64 foreground = 0;
};

// The frames recorded for the trace file. The room is reserved when a trace is asked for, so
// recording a frame never allocates; frames beyond it are dropped.
class FrameTrace
{
public:
    static constexpr size_t kCapacity = 400000;
    static constexpr const char* kHeader = "t_us,interval_us,render_us,swap_us,flush_us,mode,refresh_hz,foreground";

    // An empty path means no trace.
    void prepare(const std::string& path, size_t capacity = kCapacity);
    bool isEnabled() const { return !m_path.empty(); }
    void record(const FrameTraceRecord& record);
    // Writes the CSV file, replacing an existing one; a file that cannot be opened is skipped.
    void write() const;

    const std::string& path() const { return m_path; }
    const std::vector<FrameTraceRecord>& records() const { return m_records; }

private:
    std::string m_path;
    size_t m_capacity = 0;
    std::vector<FrameTraceRecord> m_records;
};
