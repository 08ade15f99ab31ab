#pragma once

#include <gtest/gtest.h>

// Starts a test of behaviour that only POSIX systems have (signals, file size limits, ...): on
// Windows the test is skipped, with the reason in its output. Searching for the name lists every
// test the Windows build leaves out this way.
#ifdef _WIN32
#define ZX_POSIX_ONLY(reason) GTEST_SKIP() << "POSIX only: " << reason
#else
#define ZX_POSIX_ONLY(reason) static_cast<void>(0)
#endif
