/*
 * Reads and writes the timing record of an animation and moves through its phases as time passes.
 * Reading fills the phase count, the durations and the first phase, and has to come first, because
 * the durations are indexed by phase. After that getPhase drives everything: it spends the time
 * since the last call, asks the loop or the back-and-forth rule for the next phase, and lets a
 * synchronised animation find its place on the frame clock again when it has fallen too far
 * behind.
 */
#include <client/objects/animator.h>

#include <framework/core/clock.h>
#include <framework/core/filestream.h>
#include <framework/core/filestreamcursor.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/math.h>

void Animator::unserialize(int animationPhases, const FileStreamPtr& fin)
{
    FileStreamCursor in(*fin);
    unserialize(animationPhases, in);
}

void Animator::unserialize(int animationPhases, FileStreamCursor& in)
{
    m_animationPhases = animationPhases;
    // The flag is stored the other way round: 0 in the file means async. serialize turns it back.
    m_async = in.getU8() == 0;
    m_loopCount = in.get32();
    m_startPhase = in.get8();
    // getPhase would hand such a phase on to the drawing as if it existed.
    if(m_startPhase >= animationPhases)
        throw stdext::exception(
            stdext::format("animator start phase %d is not one of its %d phases", m_startPhase, animationPhases));
    // Unsigned in the file; the int range is what any real duration uses. Durations that lie
    // whole in the buffer are taken at once; else one by one, failing as the stream does.
    m_phaseDurations.clear();
    const auto phases = static_cast<std::size_t>(animationPhases);
    if(const uint8* bytes = in.take(8 * phases)) {
        m_phaseDurations.resize(phases);
        for(auto& [minimum, maximum] : m_phaseDurations) {
            minimum = static_cast<int>(FileStreamCursor::u32At(bytes));
            maximum = static_cast<int>(FileStreamCursor::u32At(bytes + 4));
            bytes += 8;
        }
    } else {
        m_phaseDurations.reserve(phases);
        for(std::size_t i = 0; i < phases; ++i) {
            const int minimum = static_cast<int>(in.getU32());
            const int maximum = static_cast<int>(in.getU32());
            m_phaseDurations.emplace_back(minimum, maximum);
        }
    }
    // Comes last, since a negative start phase is drawn at random from the phase count set above.
    m_phase = getStartPhase();
}

// Writes the fields in the order unserialize reads them. The phase count is not among them:
// whoever writes the surrounding record must store it, as unserialize takes it as an argument.
void Animator::serialize(const FileStreamPtr& fout) const
{
    fout->addU8(m_async ? 0 : 1);
    fout->add32(m_loopCount);
    fout->add8(static_cast<int8>(m_startPhase));
    for(const auto& [minimum, maximum] : m_phaseDurations) {
        fout->addU32(static_cast<uint32>(minimum));
        fout->addU32(static_cast<uint32>(maximum));
    }
}

int Animator::getPhase()
{
    const stdext::ticks_t now = g_clock.millis();
    // A second call at the same clock value changes nothing, so objects sharing this animator get
    // one phase per frame.
    if(now == m_lastPhaseTicks || m_isComplete)
        return m_phase;

    const stdext::ticks_t elapsed = now - m_lastPhaseTicks;
    if(m_phaseTimeLeft > elapsed) {
        m_phaseTimeLeft -= elapsed;
        m_lastPhaseTicks = now;
        return m_phase;
    }

    const int next = m_loopCount < 0 ? getPingPongPhase() : getLoopPhase();
    // Fewer than two phases leave nowhere to go.
    if(next == m_phase || !isValidPhase(next)) {
        complete(now);
        return m_phase;
    }

    // The overshoot of the finished phase counts against the new one.
    const stdext::ticks_t left = getPhaseDuration(next) - (elapsed - m_phaseTimeLeft);
    // With 30 ms left, 50 passed and a next phase of 100, the overshoot is 20 and 80 remain. If
    // the overshoot exceeds the whole next phase, an async animation still moves just one phase
    // on, with no time left, while a synchronised one is placed by the clock.
    if(left >= 0 || m_async) {
        m_phase = next;
        m_phaseTimeLeft = left < 0 ? 0 : left;
    } else
        calculateSynchronous();

    m_lastPhaseTicks = now;
    return m_phase;
}

// A phase outside the stored durations throws from at(). Where minimum and maximum differ, two
// calls for the same phase may give different results.
int Animator::getPhaseDuration(int phase) const
{
    const auto& [minimum, maximum] = m_phaseDurations.at(phase);
    if(minimum == maximum)
        return minimum;
    return stdext::random_range(minimum, maximum);
}

int Animator::getStartPhase() const
{
    if(m_startPhase >= 0)
        return m_startPhase;
    return stdext::random_range(0, m_animationPhases - 1);
}

void Animator::calculateSynchronous()
{
    // 64 bits: many long phases must not wrap the total.
    stdext::ticks_t total = 0;
    for(int phase = 0; phase < m_animationPhases; ++phase)
        total += getPhaseDuration(phase);

    const stdext::ticks_t now = g_clock.millis();
    m_lastPhaseTicks = now;
    // Phases of no time at all have no place on the clock: the phase stays.
    if(total <= 0)
        return;

    // For phases of 100, 200 and 100 ms the total is 400. At clock 1350 the position is 150, which
    // falls in phase 1 (100 to 299), with 200 - 50 = 150 ms left.
    const stdext::ticks_t position = now % total;
    stdext::ticks_t start = 0;
    for(int phase = 0; phase < m_animationPhases; ++phase) {
        const stdext::ticks_t duration = getPhaseDuration(phase);
        if(position >= start && position < start + duration) {
            m_phase = phase;
            m_phaseTimeLeft = duration - (position - start);
            return;
        }
        start += duration;
    }
}

// A synchronised animator ignores which phase was asked for and takes the one the clock gives. An
// async one jumps to the phase and starts its time and loop count afresh; a number that is neither
// a code nor a phase leads to the start phase.
void Animator::setPhase(int phase)
{
    if(phase == m_phase)
        return;
    if(!m_async) {
        calculateSynchronous();
        return;
    }

    if(phase == kPhaseAsync)
        m_phase = 0;
    else if(phase == kPhaseRandom)
        m_phase = stdext::random_range(0, m_animationPhases - 1);
    else if(!isValidPhase(phase))
        m_phase = getStartPhase();
    else
        m_phase = phase;

    m_isComplete = false;
    m_lastPhaseTicks = g_clock.millis();
    m_phaseTimeLeft = getPhaseDuration(m_phase);
    m_loopsDone = 0;
}

// The -1 is no valid phase, so an async animator ends up at its start phase and a synchronised one
// at the clock's.
void Animator::resetAnimation()
{
    m_isComplete = false;
    m_backward = false;
    m_loopsDone = 0;
    if(m_phase != -1)
        setPhase(-1);
}

// Three phases run 0, 1, 2, 1, 0, 1. With a single phase both directions lead outside, and the
// invalid result makes getPhase complete the animation.
int Animator::getPingPongPhase()
{
    int step = m_backward ? -1 : 1;
    if(!isValidPhase(m_phase + step)) {
        m_backward = !m_backward;
        step = -step;
    }
    return m_phase + step;
}

// A loop count of 0 repeats without end. A count of 3 wraps twice, at 0 and 1 loops done, and the
// third pass stays on the last phase, which getPhase takes as the end.
int Animator::getLoopPhase()
{
    const int next = m_phase + 1;
    if(next < m_animationPhases)
        return next;
    if(m_loopCount == 0)
        return 0;
    if(m_loopsDone < m_loopCount - 1) {
        ++m_loopsDone;
        return 0;
    }
    return m_phase;
}

void Animator::complete(stdext::ticks_t now)
{
    m_isComplete = true;
    m_lastPhaseTicks = now;
}
