#pragma once

#include <AL/alc.h>

#include <string>

#include <gtest/gtest.h>

#include <tests/support/resourcedirtest.h>

namespace soundtest {

/// How many OpenAL calls this process made since the last reset (every function that the
/// sound code calls is counted).
int alCallCount();
void resetAlCallCount();

/// OpenAL's loopback device with a context: mixing happens only when render is called, so no
/// sound card is opened and time passes only on request.
class LoopbackOutput
{
public:
    LoopbackOutput();
    ~LoopbackOutput();
    LoopbackOutput(const LoopbackOutput&) = delete;
    LoopbackOutput& operator=(const LoopbackOutput&) = delete;

    bool isOpen() const { return m_device && m_context; }
    ALCdevice* device() const { return m_device; }
    ALCcontext* context() const { return m_context; }
    /// Mixes that many frames at 44100 Hz.
    void render(int frames);
    /// The sound manager takes over the device and context (and closes them).
    void handOver()
    {
        m_device = nullptr;
        m_context = nullptr;
    }

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    ALCdevice* m_renderDevice = nullptr;
};

/// Raw 16-bit PCM of that many frames: a ramp, so left and right samples differ.
std::string makePcm(int channels, int frames);

/// The resource directory fixture with Ogg files made by the encoder.
class SoundFilesTest : public test::ResourceDirTest
{
protected:
    /// Encodes frames of the ramp into "<name>.ogg" in the directory; returns the file name.
    std::string writeOgg(const std::string& name, int channels, int frames, int rate = 44100);
};

/// Ogg files and a loopback context made current.
class LoopbackTest : public SoundFilesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LoopbackOutput> m_output;
};

} // namespace soundtest
