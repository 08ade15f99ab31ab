/*
 * Gives one interface for little-endian values over two backings: an open PhysFS file, or a byte
 * buffer with its own position. The typed getters and adders go through readValue and writeValue,
 * which either call a PhysFS helper or assemble the bytes in the buffer through takeBytes and
 * storeBytes. readAllToMemory switches a stream from file to buffer, and nothing switches it back.
 * In memory mode, output reaches the file only through flush, so flush has to come before close.
 * Failures inside the stream's own operations mostly end in throwError, which puts the file name
 * in front.
 */
#include <framework/core/filestream.h>

#include <framework/core/binarytree.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr uint32 kInitialCapacity = 64;

// Reads of one byte have no little-endian helper in the virtual file system.
int readByte(PHYSFS_File* file, uint8* value)
{
    // PhysFS returns the number of bytes read, or -1 on failure. Comparing with 1 turns this into
    // the nonzero-on-success result of helpers such as PHYSFS_readULE16, so readValue can treat
    // them all alike.
    return PHYSFS_readBytes(file, value, 1) == 1;
}
int readSignedByte(PHYSFS_File* file, int8* value)
{
    return PHYSFS_readBytes(file, value, 1) == 1;
}
int writeByte(PHYSFS_File* file, uint8 value)
{
    return PHYSFS_writeBytes(file, &value, 1) == 1;
}
int writeSignedByte(PHYSFS_File* file, int8 value)
{
    return PHYSFS_writeBytes(file, &value, 1) == 1;
}

} // namespace

FileStream::FileStream(std::string name, PHYSFS_File* fileHandle, bool writeable)
    : m_name(std::move(name)), m_fileHandle(fileHandle), m_writeable(writeable)
{
    m_buffer.reserve(kInitialCapacity);
}

FileStream::FileStream(std::string name, const std::string& bytes) : m_name(std::move(name)), m_memoryMode(true)
{
    m_buffer.reserve(std::max<std::size_t>(kInitialCapacity, bytes.size()));
    m_buffer.assign(bytes.begin(), bytes.end());
}

FileStream::~FileStream()
{
    // close can throw, and an exception that leaves a destructor ends the program, so it stops
    // here as a log line.
    try {
        close();
    } catch(const std::exception& e) {
        g_logger.error(e.what());
    }
}

void FileStream::throwError(const std::string& message, Vfs vfs) const
{
    std::string text = stdext::format("in file '%s': %s", m_name, message);
    // Ask for the PhysFS text only directly after a PhysFS call has failed; after a check of our
    // own it would describe some unrelated error.
    if(vfs == Vfs::WithText)
        text += ": " + ResourceManager::getLastError();
    throw stdext::exception(text);
}

PHYSFS_File* FileStream::openFile(const char* failure) const
{
    // A closed stream (or one that moved into memory) has no file to work on.
    if(!m_fileHandle)
        throwError(failure);
    return m_fileHandle;
}

void FileStream::requireOpen(const char* failure) const
{
    // A memory-mode stream has no handle to lose, so its closing must be remembered: without
    // this, writes after close would vanish without an error.
    if(m_closed)
        throwError(failure);
}

void FileStream::readAllToMemory()
{
    // A writeable stream only changes mode: what its file already holds is not loaded, and the
    // handle stays open for flush. A stream without a handle has nothing to load, which also makes
    // a second call harmless.
    if(m_writeable || !m_fileHandle) {
        m_memoryMode = true;
        return;
    }
    const PHYSFS_sint64 offset = PHYSFS_tell(m_fileHandle);
    const PHYSFS_sint64 length = PHYSFS_fileLength(m_fileHandle);
    // Positions are 32-bit, so a longer file could not be addressed. PhysFS reports an unknown
    // length or offset as a negative number.
    if(length < 0 || length > std::numeric_limits<uint32>::max() || offset < 0 || offset > length)
        throwError("unable to read file data", Vfs::WithText);

    // The whole file must arrive: a short read would leave zeros that look like data. On a
    // failure the stream stays in file mode at the offset it had.
    decltype(m_buffer) data(static_cast<std::size_t>(length), boost::container::default_init);
    if(!PHYSFS_seek(m_fileHandle, 0) ||
       PHYSFS_readBytes(m_fileHandle, data.data(), static_cast<PHYSFS_uint64>(length)) != length) {
        // The reason is taken before the seek back, because that seek is a PhysFS call too and
        // could replace the last error.
        const std::string reason = ResourceManager::getLastError();
        PHYSFS_seek(m_fileHandle, static_cast<PHYSFS_uint64>(offset));
        throwError("unable to read file data: " + reason);
    }

    if(data.capacity() < kInitialCapacity)
        data.reserve(kInitialCapacity);
    m_buffer.swap(data);
    // Reading goes on where file mode stopped: after 4 bytes read from the file, the next value
    // comes from index 4 of the buffer.
    m_position = static_cast<uint32>(offset);
    m_memoryMode = true;
    PHYSFS_close(m_fileHandle);
    m_fileHandle = nullptr;
}

void FileStream::flush()
{
    requireOpen("flush failed");
    if(!m_writeable)
        throwError("filestream is not writeable");
    if(!m_fileHandle)
        return;
    // The whole buffer is written again from offset 0, so a second flush replaces the first output
    // instead of appending to it. The buffer never shrinks while the stream is open, so no tail of
    // an earlier flush is left behind.
    if(m_memoryMode) {
        if(!PHYSFS_seek(m_fileHandle, 0))
            throwError("flush seek failed", Vfs::WithText);
        const auto count = static_cast<PHYSFS_sint64>(m_buffer.size());
        if(PHYSFS_writeBytes(m_fileHandle, m_buffer.data(), m_buffer.size()) != count)
            throwError("flush write failed", Vfs::WithText);
    }
    if(!PHYSFS_flush(m_fileHandle))
        throwError("flush failed", Vfs::WithText);
}

void FileStream::close()
{
    // After the virtual file system is shut down its handles are gone: drop ours unused.
    if(m_fileHandle && PHYSFS_isInit()) {
        // A failed close throws before any member changes, so the stream still holds its handle
        // and does not count as closed.
        if(!PHYSFS_close(m_fileHandle))
            throwError("close failed", Vfs::WithText);
    }
    m_fileHandle = nullptr;
    // Swapping with an empty vector frees the memory, which clear() would keep. The empty buffer
    // also makes the header's inline reads fail their bounds test and reach requireOpen.
    decltype(m_buffer)().swap(m_buffer);
    m_position = 0;
    m_closed = true;
}

uint32 FileStream::read(void* buffer, uint32 itemSize, uint32 itemCount)
{
    requireOpen("read failed");
    if(!m_memoryMode) {
        const PHYSFS_uint64 length = static_cast<PHYSFS_uint64>(itemSize) * itemCount;
        const PHYSFS_sint64 got = PHYSFS_readBytes(openFile("read failed"), buffer, length);
        if(got < 0)
            throwError("read failed", Vfs::WithText);
        // Reaching the end of the file is no error, just a smaller item count. Items of size zero
        // are answered apart to avoid dividing by zero.
        return itemSize == 0 ? itemCount : static_cast<uint32>(got / itemSize);
    }
    const uint32 left = static_cast<uint32>(m_buffer.size()) - m_position;
    // With 10 bytes left, a request for 3 items of 4 bytes gives min(3, 10 / 4) = 2 items; 8 bytes
    // are copied and 2 stay unread. Since items is limited by what is left, the product below
    // cannot overflow.
    const uint32 items = itemSize == 0 ? itemCount : std::min(itemCount, left / itemSize);
    const uint32 bytes = items * itemSize;
    if(bytes > 0)
        std::memcpy(buffer, m_buffer.data() + m_position, bytes);
    m_position += bytes;
    return items;
}

void FileStream::write(const void* buffer, uint32 count)
{
    requireOpen("write failed");
    if(m_memoryMode) {
        storeBytes(buffer, count);
        return;
    }
    if(PHYSFS_writeBytes(openFile("write failed"), buffer, count) != static_cast<PHYSFS_sint64>(count))
        throwError("write failed", Vfs::WithText);
}

void FileStream::seek(uint32 position)
{
    requireOpen("seek failed");
    if(m_memoryMode) {
        // The position just past the last byte is allowed, so a writer can return to the end and
        // append. Going further is refused, which keeps m_position within the buffer, as the
        // subtraction in read needs.
        if(position > m_buffer.size())
            throwError("seek failed");
        m_position = position;
        return;
    }
    if(!PHYSFS_seek(openFile("seek failed"), position))
        throwError("seek failed", Vfs::WithText);
}

void FileStream::skip(int32 count)
{
    requireOpen("seek failed");
    // The sum is made in 64 bits so that a step before the start shows as negative: from position
    // 10, a count of -4 gives 6, while -11 gives -1 and throws instead of wrapping to a huge
    // offset.
    const int64 target = static_cast<int64>(tell()) + count;
    if(target < 0 || target > std::numeric_limits<uint32>::max())
        throwError("seek failed");
    seek(static_cast<uint32>(target));
}

uint32 FileStream::size()
{
    // close leaves m_memoryMode set, so a closed memory stream reports size 0, position 0 and end
    // of file, whereas a closed file-mode stream throws from openFile.
    if(m_memoryMode)
        return static_cast<uint32>(m_buffer.size());
    return static_cast<uint32>(PHYSFS_fileLength(openFile("size failed")));
}

uint32 FileStream::tell()
{
    if(m_memoryMode)
        return m_position;
    return static_cast<uint32>(PHYSFS_tell(openFile("tell failed")));
}

bool FileStream::eof()
{
    if(m_memoryMode)
        return m_position >= m_buffer.size();
    return PHYSFS_eof(openFile("eof failed")) != 0;
}

// Returns a pointer into the buffer itself, so use it before the next write or close, either of
// which may free that memory. On failure the position has not moved.
const uint8* FileStream::takeBytes(uint32 count)
{
    if(static_cast<uint64>(m_position) + count > m_buffer.size())
        throwError("read failed");
    const uint8* bytes = m_buffer.data() + m_position;
    m_position += count;
    return bytes;
}

void FileStream::storeBytes(const void* bytes, uint32 count)
{
    const uint64 needed = static_cast<uint64>(m_position) + count;
    if(needed > std::numeric_limits<uint32>::max())
        throwError("write failed");
    // Writing inside the buffer overwrites, and only the part past the end makes it grow: with 10
    // bytes and position 8, storing 4 bytes replaces 2 and extends the size to 12.
    if(needed > m_buffer.size()) {
        if(needed > m_buffer.capacity()) {
            // Doubling keeps many small writes cheap: from 64, a need of 200 goes through 128 to
            // 256. The lower bound matters because doubling a capacity of zero would never end.
            std::size_t capacity = std::max<std::size_t>(m_buffer.capacity(), kInitialCapacity);
            while(capacity < needed)
                capacity *= 2;
            m_buffer.reserve(capacity);
        }
        m_buffer.resize(static_cast<std::size_t>(needed));
    }
    if(count > 0)
        std::memcpy(m_buffer.data() + m_position, bytes, count);
    m_position = static_cast<uint32>(needed);
}

// In memory mode the lowest byte comes first whatever the host's byte order: 0x34 0x12 becomes
// 0x1234. The bits are gathered in the unsigned twin of T, so the top byte is not shifted into a
// sign bit.
template<typename T, typename FileRead>
T FileStream::readValue(FileRead fileRead)
{
    requireOpen("read failed");
    if(m_memoryMode) {
        using Unsigned = std::make_unsigned_t<T>;
        const uint8* bytes = takeBytes(sizeof(T));
        Unsigned value = 0;
        for(std::size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<Unsigned>(value | static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i)));
        return static_cast<T>(value);
    }
    T value{};
    if(!fileRead(openFile("read failed"), &value))
        throwError("read failed", Vfs::WithText);
    return value;
}

template<typename T, typename FileWrite>
void FileStream::writeValue(T value, FileWrite fileWrite)
{
    requireOpen("write failed");
    if(m_memoryMode) {
        using Unsigned = std::make_unsigned_t<T>;
        // Converting to unsigned keeps the two's complement bits, so an int16 of -2 becomes 0xFFFE
        // and is stored as 0xFE 0xFF.
        const auto bits = static_cast<Unsigned>(value);
        uint8 bytes[sizeof(T)];
        for(std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<uint8>(bits >> (8 * i));
        storeBytes(bytes, sizeof(T));
        return;
    }
    if(!fileWrite(openFile("write failed"), value))
        throwError("write failed", Vfs::WithText);
}

uint8 FileStream::readU8()
{
    return readValue<uint8>(readByte);
}
uint16 FileStream::readU16()
{
    return readValue<uint16>(PHYSFS_readULE16);
}
uint32 FileStream::readU32()
{
    return readValue<uint32>(PHYSFS_readULE32);
}
uint64 FileStream::getU64()
{
    return readValue<uint64>(PHYSFS_readULE64);
}
uint8 FileStream::readS8()
{
    // The signed value travels as its unsigned bit pattern because inlineRead assembles unsigned
    // types; get8 casts it back, so byte 0xFF passes as 255 and ends as -1.
    return static_cast<uint8>(readValue<int8>(readSignedByte));
}
int16 FileStream::get16()
{
    return readValue<int16>(PHYSFS_readSLE16);
}
uint32 FileStream::readS32()
{
    return static_cast<uint32>(readValue<int32>(PHYSFS_readSLE32));
}
int64 FileStream::get64()
{
    return readValue<int64>(PHYSFS_readSLE64);
}

void FileStream::addU8(uint8 value)
{
    writeValue(value, writeByte);
}
void FileStream::addU16(uint16 value)
{
    writeValue(value, PHYSFS_writeULE16);
}
void FileStream::addU32(uint32 value)
{
    writeValue(value, PHYSFS_writeULE32);
}
void FileStream::addU64(uint64 value)
{
    writeValue(value, PHYSFS_writeULE64);
}
void FileStream::add8(int8 value)
{
    writeValue(value, writeSignedByte);
}
void FileStream::add16(int16 value)
{
    writeValue(value, PHYSFS_writeSLE16);
}
void FileStream::add32(int32 value)
{
    writeValue(value, PHYSFS_writeSLE32);
}
void FileStream::add64(int64 value)
{
    writeValue(value, PHYSFS_writeSLE64);
}

std::string FileStream::getString()
{
    const uint16 length = getU16();
    if(length == 0)
        return std::string();
    // This limit also protects the fixed stack buffer that file mode reads into below.
    if(length > kMaxStringLength)
        throwError("read failed because string is too big");
    if(m_memoryMode) {
        const uint8* bytes = takeBytes(length);
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }
    char buffer[kMaxStringLength + 1];
    if(PHYSFS_readBytes(openFile("read failed"), buffer, length) != length)
        throwError("read failed", Vfs::WithText);
    // The length is passed explicitly, so zero bytes within the text are kept and the buffer needs
    // no terminator.
    return std::string(buffer, length);
}

BinaryTreePtr FileStream::getBinaryTree()
{
    const uint8 byte = getU8();
    if(byte != BinaryTree::kNodeStart)
        stdext::throw_exception(
            stdext::format("failed to read node start (getBinaryTree): %d", static_cast<int>(byte)));
    return BinaryTreePtr(new BinaryTree(static_self_cast<FileStream>()));
}

// Opens a node; the caller pairs it with endNode, as nothing here counts open nodes.
void FileStream::startNode(uint8 type)
{
    addU8(BinaryTree::kNodeStart);
    addU8(type);
}

void FileStream::endNode()
{
    addU8(BinaryTree::kNodeEnd);
}

void FileStream::addString(const std::string& value)
{
    // The length is stored in 16 bits: a longer text would wrap it and corrupt what follows.
    if(value.size() > std::numeric_limits<uint16>::max())
        throwError("too long string");
    // The size check comes before this first write, so a refused text leaves the stream unchanged.
    // "abc" is stored as 0x03 0x00 followed by its three bytes.
    addU16(static_cast<uint16>(value.size()));
    write(value.data(), static_cast<uint32>(value.size()));
}
