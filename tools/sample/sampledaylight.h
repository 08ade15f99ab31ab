#pragma once

#include <cstdint>

#include <tools/sample/samplestage.h>

// The world light over a sample day of kDayMs: from morning to a bright noon, down to a dark
// night and back, sent every kUpdateMs while it changes.
class SampleDaylight
{
public:
    static constexpr uint64_t kDayMs = 240000;
    static constexpr uint64_t kUpdateMs = 3000;
    static constexpr uint8_t kNoon = 250;
    static constexpr uint8_t kNight = 40;
    // White in the client's 8-bit colours.
    static constexpr uint8_t kColor = 215;

    explicit SampleDaylight(SampleStage& stage) : m_stage(stage) {}

    // The light intensity so long after the day began (in the morning).
    static uint8_t intensity(uint64_t ms);
    // The light, when the last one sent is old enough and another.
    void tick(uint64_t nowMs);

private:
    SampleStage& m_stage;
    bool m_started = false;
    uint64_t m_startMs = 0;
    uint64_t m_nextMs = 0;
    int m_sent = -1;
};
