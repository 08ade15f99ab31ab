#pragma once

#include <tests/support/testsystem.h>

#include <gtest/gtest.h>

// Starts a test of behaviour that only POSIX systems have (signals, file size limits, ...): on
// Windows the test is skipped, with the reason in its output. Searching for the name lists every
// test the Windows build leaves out this way.
#define ZX_POSIX_ONLY(reason)                                                                                          \
    if(!::test::onWindows()) {                                                                                         \
    } else                                                                                                             \
        GTEST_SKIP() << "POSIX only: " << reason

// The same for behaviour that only Windows has (paths limited to a few hundred characters, files
// held without sharing, ...): skipped on POSIX systems.
#define ZX_WINDOWS_ONLY(reason)                                                                                        \
    if(::test::onWindows()) {                                                                                          \
    } else                                                                                                             \
        GTEST_SKIP() << "Windows only: " << reason
