#pragma once

// What the Windows crash tests add to a crash in a child process (crashchild.h).

// With this environment variable set to a number of milliseconds, the child shows the crash box
// on the desktop, and a thread of its own answers the box that much later.
extern const char* const kCrashBoxAnswerVariable;
// The file in the child's folder where that thread notes how the box showed and when answered.
extern const char* const kBoxNotes;
// The file in the child's folder that the system's default handling of the crash leaves.
extern const char* const kDefaultHandlingMarker;
