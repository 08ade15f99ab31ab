#pragma once

// The audio library under the sound classes: OpenAL and Vorbis where the build has them
// (ZX_AUDIO_LIBRARY, set from the build's ZX_AUDIO), otherwise the silent output, which has no
// device and decodes nothing.
// Audio stays off either way; only the sound tests open an output (a loopback device).
#if ZX_AUDIO_LIBRARY
#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>
#else
#include <framework/sound/silent/silentaudio.h>
#endif
