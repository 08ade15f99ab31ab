/*
 * Makes the sound system callable from Lua. The functions of g_sounds are bound to the one global
 * SoundManager; a script asks it for a channel with getChannel and then works on that object
 * through the SoundChannel methods bound below. The names given here are what scripts call, so
 * renaming one breaks them.
 */
#include <framework/sound/soundluafunctions.h>

#include <framework/lua/luainterface.h>
#include <framework/sound/combinedsoundsource.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/streamsoundsource.h>

void registerSoundLuaFunctions()
{
    using S = SoundManager;
    g_lua.registerSingletonClass("g_sounds");
    g_lua.bindSingletonFunction("g_sounds", "preload", &S::preload, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "play", &S::play, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "getChannel", &S::getChannel, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "stopAll", &S::stopAll, &g_sounds);
    // SoundManager::setAudioEnabled stores false for either argument, so isAudioEnabled answers
    // false after a call to this or the next two.
    g_lua.bindSingletonFunction("g_sounds", "enableAudio", &S::enableAudio, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "disableAudio", &S::disableAudio, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "setAudioEnabled", &S::setAudioEnabled, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "isAudioEnabled", &S::isAudioEnabled, &g_sounds);

    // Scripts may hold sources but not act on them.
    g_lua.registerClass<SoundSource>();
    // Both name SoundSource as their base, so it is registered before them.
    g_lua.registerClass<CombinedSoundSource, SoundSource>();
    g_lua.registerClass<StreamSoundSource, SoundSource>();

    using C = SoundChannel;
    g_lua.registerClass<SoundChannel>();
    // Gives a null source while the channel is disabled or audio is off.
    g_lua.bindClassMemberFunction<C>("play", &C::play);
    g_lua.bindClassMemberFunction<C>("stop", &C::stop);
    g_lua.bindClassMemberFunction<C>("setGain", &C::setGain);
    g_lua.bindClassMemberFunction<C>("enqueue", &C::enqueue);
    g_lua.bindClassMemberFunction<C>("enable", &C::enable);
    g_lua.bindClassMemberFunction<C>("disable", &C::disable);
    g_lua.bindClassMemberFunction<C>("getGain", &C::getGain);
    g_lua.bindClassMemberFunction<C>("setEnabled", &C::setEnabled);
    g_lua.bindClassMemberFunction<C>("isEnabled", &C::isEnabled);
    g_lua.bindClassMemberFunction<C>("getId", &C::getId);
}
