#pragma once

#include <client/objects/pooledobject.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/time.h>
#include <framework/stdext/types.h>

#include <utility>

#include <boost/container/small_vector.hpp>

class FileStream;
class FileStreamCursor;
class Animator;
using FileStreamPtr = stdext::shared_object_ptr<FileStream>;
using AnimatorPtr = stdext::shared_object_ptr<Animator>;

// Times the phases of one animated appearance. A synchronised animator follows the frame clock,
// so every object of its appearance shows the same phase; an async one keeps its own timing.
class Animator : public stdext::shared_object, public PooledObject<Animator>
{
public:
    // Reads the record of a frame group with that many phases and starts at the start phase.
    // A short record throws the stream's error; a start phase past the phases is refused.
    void unserialize(int animationPhases, const FileStreamPtr& fin);
    // The same through a cursor over the stream, as a reader of a whole record holds one.
    void unserialize(int animationPhases, FileStreamCursor& in);
    void serialize(const FileStreamPtr& fout) const;

    // The phase to draw now, advancing the animation by the time passed since the last call.
    int getPhase();
    // The phase's duration in milliseconds, drawn anew between its minimum and maximum.
    int getPhaseDuration(int phase) const;
    // The start phase, or a random phase when the start phase is negative.
    int getStartPhase() const;
    // Places the animation where the frame clock says it is.
    void calculateSynchronous();

    void setPhase(int phase);
    void resetAnimation();
    // The next phase by the back-and-forth rule (turns the direction at either end).
    int getPingPongPhase();
    // The next phase by the loop rule (counts a loop on a wrap; the current one when done).
    int getLoopPhase();

    int getAnimationPhases() const { return m_animationPhases; }
    int getStartPhaseSetting() const { return m_startPhase; }
    int getLoopCount() const { return m_loopCount; }
    bool isAsync() const { return m_async; }
    bool isComplete() const { return m_isComplete; }
    // The minimum and maximum duration of each phase, in milliseconds. Animations have few
    // phases: held in the object, so that a dat load makes no small heap block per animator.
    using PhaseDurations = boost::container::small_vector<std::pair<int, int>, 8>;
    const PhaseDurations& getPhaseDurations() const { return m_phaseDurations; }

    // Phase codes of setPhase for an async animator.
    static constexpr int kPhaseAsync = 255;
    static constexpr int kPhaseRandom = 254;

private:
    bool isValidPhase(int phase) const { return phase >= 0 && phase < m_animationPhases; }
    void complete(stdext::ticks_t now);

    int m_animationPhases = 0;
    int m_startPhase = 0;
    int m_loopCount = 0;
    bool m_async = false;
    PhaseDurations m_phaseDurations;

    int m_phase = 0;
    stdext::ticks_t m_phaseTimeLeft = 0;
    stdext::ticks_t m_lastPhaseTicks = 0;
    bool m_backward = false;
    int m_loopsDone = 0;
    bool m_isComplete = false;
};
