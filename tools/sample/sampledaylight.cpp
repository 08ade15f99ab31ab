/*
 * Computes the world light from the time since the first tick and sends it when an update is due
 * and the value differs from the last one sent.
 */
#include <tools/sample/sampledaylight.h>

#include <tools/net/fakegameserver/worldrecords.h>

uint8_t SampleDaylight::intensity(uint64_t ms)
{
    // A triangle: noon a quarter of a day after the morning, midnight three quarters after.
    const uint64_t half = kDayMs / 2;
    // The quarter day added puts morning halfway up: at 0 ms phase is 60000, which gives 40 + 210
    // * 60000 / 120000 = 145.
    const uint64_t phase = (ms + kDayMs / 4) % kDayMs;
    const uint64_t fromNight = phase < half ? phase : kDayMs - phase;
    return static_cast<uint8_t>(kNight + (kNoon - kNight) * fromNight / half);
}

void SampleDaylight::tick(uint64_t nowMs)
{
    if(!m_started) {
        m_started = true;
        m_startMs = nowMs;
    }
    if(nowMs < m_nextMs)
        return;
    // Set even when the light turns out unchanged, so the next look is a full kUpdateMs away.
    m_nextMs = nowMs + kUpdateMs;
    const uint8_t light = intensity(nowMs - m_startMs);
    if(light == m_sent)
        return;
    m_sent = light;
    m_stage.send(fgs::records::worldLight(light, kColor));
}
