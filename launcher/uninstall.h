#pragma once

#include <launcher/core.h>

namespace launcher {

// Removes the installed release files that a verified manifest still vouches for, their
// manifests and the current-release pointer; everything else in the root stays.
Status cleanupReleases(const Engine& engine, Result& result);

} // namespace launcher
