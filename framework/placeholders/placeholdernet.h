#pragma once

// Stands in for the network's shared asynchronous-I/O context until the network is wired into
// the client: nothing is connected, so a poll has no completions to run.
class PlaceholderConnection
{
public:
    static void poll();
    static void terminate();
};
