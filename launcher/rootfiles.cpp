#include <launcher/core.h>
#include <launcher/digest.h>

#include <algorithm>
#include <limits>

namespace launcher {

Expected<std::string> Engine::readBounded(const std::string& name, int64_t limit) const
{
    auto file = Root.openRead(name);
    if(!file)
        return file.error();
    auto status = file->status();
    if(!status)
        return status.error();
    if(!status->isRegular || status->size > limit || limit < 0)
        return fail("invalid metadata size or type");
    // One byte more than allowed tells a file that grew after its status was read.
    auto bytes = file->readUpTo(static_cast<size_t>(limit) + 1);
    if(!bytes)
        return bytes.error();
    if(static_cast<int64_t>(bytes->size()) > limit)
        return fail("metadata size exceeded");
    return bytes;
}

Status Engine::writeStream(const std::string& name, ByteSource& source, int64_t length, std::string_view digest,
                           unsigned mode) const
{
    auto file = Root.createExclusive(name, mode);
    if(!file)
        return file.error();

    // Copying one byte past the expected length is enough to tell a longer source.
    uint64_t cap = length < 0 ? 0 : static_cast<uint64_t>(length) + 1;
    uint64_t copied = 0;
    Sha256 sha;
    Status error;
    std::vector<char> buffer(65536);
    while(copied < cap) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), cap - copied));
        auto count = source.read(buffer.data(), want);
        if(!count) {
            error = count.error();
            break;
        }
        if(*count == 0)
            break;
        size_t got = std::min(*count, want);
        if((error = file->write(buffer.data(), got)))
            break;
        sha.update(buffer.data(), got);
        copied += got;
    }
    if(!error && (length < 0 || copied != static_cast<uint64_t>(length) || sha.finish() != digest))
        error = fail("download length or SHA-256 mismatch");
    if(!error)
        error = file->sync();
    Status closeError = file->close();
    if(!error)
        error = closeError;
    if(error)
        Root.remove(name);
    return error;
}

Status Engine::replaceMetadata(const std::string& name, std::string_view bytes, unsigned mode) const
{
    std::string temporary = name + ".pending-" + std::to_string(platform::unixTimeNanos());
    MemorySource source(bytes);
    Status error = writeStream(temporary, source, static_cast<int64_t>(bytes.size()), hash(bytes), mode);
    if(!error)
        error = Root.rename(temporary, name);
    // An empty folder in the file's place holds nothing to lose and gives way; one that holds
    // something cannot be removed and stays, and the rename's error tells.
    if(error) {
        auto status = Root.statNoFollow(name);
        if(status && status->isDirectory && !status->isReparse && !Root.remove(name))
            error = Root.rename(temporary, name);
    }
    // Gone already after a rename or a failed write; this covers a failed rename.
    Root.remove(temporary);
    return error;
}

} // namespace launcher
