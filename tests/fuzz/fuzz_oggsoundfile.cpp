// Ogg Vorbis decoding of outside data: any bytes must be refused or decode, twice over (reset
// starts again), in reads that never report more than was asked, never crash or overrun.
#include <framework/core/filestream.h>
#include <framework/sound/oggsoundfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Decodes up to a bound of the file, in reads of an odd size; returns the bytes produced.
int64_t decode(OggSoundFile& file)
{
    std::vector<char> chunk(4099);
    int64_t total = 0;
    for(int reads = 0; reads < 512; ++reads) {
        const int got = file.read(chunk.data(), static_cast<int>(chunk.size()));
        if(got < 0 || got > static_cast<int>(chunk.size()))
            __builtin_trap();
        if(got == 0)
            break;
        total += got;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileStreamPtr stream(new FileStream("fuzz.ogg", std::string(reinterpret_cast<const char*>(data), size)));
    stdext::shared_object_ptr<OggSoundFile> file(new OggSoundFile(stream));
    if(!file->prepareOgg())
        return 0;
    if(file->getSize() < 0 || file->getChannels() <= 0)
        __builtin_trap();
    decode(*file);
    file->reset();
    decode(*file);
    return 0;
}
