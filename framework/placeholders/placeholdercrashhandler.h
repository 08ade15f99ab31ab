#pragma once

// Stands in for the crash report writer until the platform layer offers it.
void installPlaceholderCrashHandler();
