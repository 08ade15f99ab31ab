/*
 * Keeps per-frame timings in memory while frames are presented and writes them out as CSV in one
 * go, so recording a frame touches no file.
 */
#include <framework/core/frametrace.h>

#include <cinttypes>
#include <cstdio>

void FrameTrace::prepare(const std::string& path, size_t capacity)
{
    m_path = path;
    m_records.clear();
    // Without a path the capacity is zero and nothing is reserved; preparing again also drops the
    // earlier records.
    m_capacity = path.empty() ? 0 : capacity;
    m_records.reserve(m_capacity);
}

void FrameTrace::record(const FrameTraceRecord& record)
{
    if(m_path.empty() || m_records.size() >= m_capacity)
        return;
    m_records.push_back(record);
}

void FrameTrace::write() const
{
    if(m_path.empty())
        return;
    std::FILE* file = std::fopen(m_path.c_str(), "w");
    if(!file)
        return;
    std::fprintf(file, "%s\n", kHeader);
    for(const FrameTraceRecord& r : m_records)
        std::fprintf(file, "%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld\n", r.t_us, r.interval_us, r.render_us, r.swap_us,
                     r.flush_us, r.mode, r.refresh_hz, r.foreground);
    std::fclose(file);
}
