/*
 * Checks how sound files are recognised, decoded and put into OpenAL buffers, using Ogg files
 * encoded during the test. A load can be refused in two ways: by an exception when the file cannot
 * be opened or its format is unknown, or by a null pointer and a log line when the decoder rejects
 * it. Tests that only decode need no sound device; the one that fills buffers runs on the loopback
 * context.
 */
#include <tests/sound/soundtestsupport.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundfile.h>
#include <framework/stdext/exception.h>
#include <tests/support/stdoutcapture.h>

using soundtest::LoopbackTest;
using soundtest::SoundFilesTest;

namespace {

// A null result also counts as "no error" here, since only an exception is turned into text.
std::string loadError(const std::string& name)
{
    try {
        SoundFile::loadSoundFile(name);
    } catch(const stdext::exception& e) {
        return e.what();
    }
    return "no error";
}

std::vector<char> readAll(const SoundFilePtr& file)
{
    // The 64 spare bytes let a decoder that yields more than getSize be noticed instead of being
    // cut off at the expected size. One read call has to deliver everything that is left.
    std::vector<char> data(static_cast<size_t>(file->getSize()) + 64);
    data.resize(static_cast<size_t>(file->read(data.data(), static_cast<int>(data.size()))));
    return data;
}

} // namespace

TEST_F(SoundFilesTest, OggFilesReportTheirFormatAndDecodeEverySample)
{
    struct Case
    {
        int channels;
        int frames;
        int rate;
        ALenum format;
    };
    for(const Case& c : {Case{1, 1000, 22050, AL_FORMAT_MONO16}, Case{2, 1000, 44100, AL_FORMAT_STEREO16},
                         Case{2, 30000, 44100, AL_FORMAT_STEREO16}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
        const std::string name = writeOgg("sound" + std::to_string(c.channels) + "_" + std::to_string(c.frames),
                                          c.channels, c.frames, c.rate);
        SoundFilePtr file = SoundFile::loadSoundFile(name);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->getChannels(), c.channels);
        EXPECT_EQ(file->getRate(), c.rate);
        // Two bytes a sample: 1000 mono frames make 2000 bytes, 30000 stereo frames 120000.
        EXPECT_EQ(file->getSize(), 2 * c.channels * c.frames);
        EXPECT_EQ(file->getSampleFormat(), c.format);
        EXPECT_EQ(file->getName(), "/" + name);

        // Reads of any size add up to the whole sound, then give 0.
        const std::vector<char> whole = readAll(file);
        EXPECT_EQ(whole.size(), static_cast<size_t>(file->getSize()));
        char rest[16];
        // The end of the sound is told by 0, not by an error.
        EXPECT_EQ(file->read(rest, sizeof(rest)), 0);

        // reset starts again at the first sample.
        file->reset();
        std::vector<char> head(1000);
        ASSERT_EQ(file->read(head.data(), 1000), 1000);
        EXPECT_TRUE(std::equal(head.begin(), head.end(), whole.begin()));
    }
}

TEST_F(SoundFilesTest, FilesThatAreNotOggAreRefused)
{
    // A RIFF file, a file shorter than the signature and one that is not there.
    m_dir.write("effect.wav", "RIFF\x24\0\0\0WAVEfmt "s);
    // Two bytes, where the signature "OggS" has four.
    m_dir.write("tiny.ogg", "Og");
    EXPECT_EQ(loadError("effect.wav"), "unknown sound file format effect.wav");
    EXPECT_EQ(loadError("tiny.ogg"), "unknown sound file format tiny.ogg");
    // This message gives the path with its leading slash, while the format errors repeat the name
    // as it was passed.
    EXPECT_NE(loadError("missing.ogg").find("unable to open file '/missing.ogg'"), std::string::npos);
}

TEST_F(SoundFilesTest, CorruptedOggIsRefusedOrCutShort)
{
    const std::string good = m_dir.read(writeOgg("good", 2, 20000));
    // Makes sure that the 200 bytes changed from the middle on lie within the file.
    ASSERT_GT(good.size(), 4000u);

    // Only the signature is right: the decoder refuses the file.
    m_dir.write("garbage.ogg", "OggS" + std::string(3000, '\x5a'));
    test::StdoutCapture log;
    EXPECT_FALSE(SoundFile::loadSoundFile("garbage.ogg"));
    EXPECT_EQ(log.count("ogg file not supported: /garbage.ogg"), 1u);

    // Damaged audio pages: decoding yields what it can, never more than the file's size.
    std::string damaged = good;
    // XOR with a value other than zero changes every byte it touches. Ogg pages carry a checksum,
    // so a damaged page is dropped rather than played.
    for(size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0xa5);
    m_dir.write("damaged.ogg", damaged);
    // A refusal is accepted as well; the sizes are checked only when the file loads.
    if(SoundFilePtr file = SoundFile::loadSoundFile("damaged.ogg")) {
        const std::vector<char> data = readAll(file);
        EXPECT_LE(data.size(), static_cast<size_t>(file->getSize()));
        // The undamaged sound has 20000 stereo frames, 80000 bytes, so some of it must be missing.
        EXPECT_LT(data.size(), 80000u);
    }

    // Cut off in the middle.
    m_dir.write("cut.ogg", good.substr(0, good.size() / 2));
    if(SoundFilePtr file = SoundFile::loadSoundFile("cut.ogg")) {
        EXPECT_LE(readAll(file).size(), static_cast<size_t>(file->getSize()));
    }
}

TEST_F(LoopbackTest, BufferFillsFromMonoAndStereoButNotThreeChannels)
{
    for(int channels : {1, 2}) {
        SoundBufferPtr buffer(new SoundBuffer);
        // OpenAL keeps 0 for "no buffer", so a real one has another id.
        EXPECT_NE(buffer->getBufferId(), 0u);
        EXPECT_TRUE(
            buffer->fillBuffer(SoundFile::loadSoundFile(writeOgg("c" + std::to_string(channels), channels, 1000))));
    }

    // Three channels load and decode, 3 * 1000 * 2 = 6000 bytes, but have no sample format here;
    // the refusal comes only when the buffer is filled.
    SoundFilePtr three = SoundFile::loadSoundFile(writeOgg("three", 3, 1000));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->getSize(), 6000);
    EXPECT_EQ(three->getSampleFormat(), AL_UNDETERMINED);
    test::StdoutCapture log;
    SoundBufferPtr buffer(new SoundBuffer);
    EXPECT_FALSE(buffer->fillBuffer(three));
    EXPECT_EQ(log.count("unable to determine sample format for '/three.ogg'"), 1u);

    // A file with nothing left to decode, and data the library refuses.
    SoundFilePtr spent = SoundFile::loadSoundFile(writeOgg("spent", 1, 1000));
    // The sound is 2000 bytes long, so one read of 4000 uses it up.
    std::vector<char> sink(4000);
    spent->read(sink.data(), 4000);
    EXPECT_FALSE(buffer->fillBuffer(spent));
    EXPECT_EQ(log.count("unable to fill audio buffer data for '/spent.ogg'"), 1u);
    // Three bytes are not a whole number of 16-bit samples, which alBufferData rejects. This
    // message has a colon where the one above names a file, so the two are counted apart.
    EXPECT_FALSE(buffer->fillBuffer(AL_FORMAT_MONO16, sink.data(), 3, 44100));
    EXPECT_EQ(log.count("unable to fill audio buffer data: "), 1u);
}
