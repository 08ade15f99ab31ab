/*
 * Forward-declares the sound classes and names shared pointers to six of them, so headers such as
 * soundchannel.h can mention each other's types without including full definitions.
 */
#pragma once

#include <framework/stdext/shared_object.h>

/* Gets no pointer alias below: it is reached through the global object g_sounds. */
class SoundManager;
class SoundFile;
class OggSoundFile;
class SoundBuffer;
class SoundSource;
class CombinedSoundSource;
class StreamSoundSource;
class SoundChannel;

using SoundFilePtr = stdext::shared_object_ptr<SoundFile>;
using SoundBufferPtr = stdext::shared_object_ptr<SoundBuffer>;
using SoundSourcePtr = stdext::shared_object_ptr<SoundSource>;
using CombinedSoundSourcePtr = stdext::shared_object_ptr<CombinedSoundSource>;
using StreamSoundSourcePtr = stdext::shared_object_ptr<StreamSoundSource>;
using SoundChannelPtr = stdext::shared_object_ptr<SoundChannel>;
