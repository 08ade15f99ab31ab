#pragma once

#include <string>
#include <vector>

// The client from its start to its exit code, given the program's arguments (program first) as
// UTF-8.
int runClient(std::vector<std::string> args);
