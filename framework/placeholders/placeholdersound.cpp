/*
 * Defines the global sound manager, whose init, poll and terminate only note the call in the
 * placeholder log; no audio device is opened here.
 */
#include <framework/placeholders/placeholdersound.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/placeholders/placeholderlog.h>

PlaceholderSoundManager g_sounds ZX_SINGLETON_ORDER(Sounds);
// Takes the same place in the singleton order as g_sounds.
static SingletonMark s_soundsMark ZX_SINGLETON_ORDER(Sounds)("g_sounds");

void PlaceholderSoundManager::init()
{
    PlaceholderLog::record("sound.init");
}

void PlaceholderSoundManager::poll()
{
    PlaceholderLog::record("sound.poll");
}

void PlaceholderSoundManager::terminate()
{
    PlaceholderLog::record("sound.terminate");
}
