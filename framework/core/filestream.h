#pragma once

#include <framework/lua/luaobject.h>
#include <framework/stdext/types.h>

#include <boost/container/vector.hpp>

#include <string>

struct PHYSFS_File;

class BinaryTree;
class FileStream;
using BinaryTreePtr = stdext::shared_object_ptr<BinaryTree>;
using FileStreamPtr = stdext::shared_object_ptr<FileStream>;

// A file of the virtual file system read and written as little-endian values. In file mode
// every operation goes to the open file; in memory mode it works on a byte buffer: a read-only
// stream reads its whole file once, a writeable one collects its output until flush.
// Every failure throws stdext::exception with "in file '<name>': <what>".
// Hold streams through FileStreamPtr: node trees taken from a stream keep it alive.
class FileStream : public LuaObject
{
public:
    // File mode over an open file, which the stream now owns.
    FileStream(std::string name, PHYSFS_File* fileHandle, bool writeable);
    // A read-only stream in memory mode over a copy of the bytes; it has no file.
    FileStream(std::string name, const std::string& bytes);
    // Closes the file; a failure is logged, never thrown.
    ~FileStream() override;

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    void readAllToMemory();
    void flush();
    void close();

    // Copies whole items while the next one fits; returns how many it copied.
    uint32 read(void* buffer, uint32 itemSize, uint32 itemCount = 1);
    void write(const void* buffer, uint32 count);
    void seek(uint32 position);
    void skip(int32 count);
    uint32 size();
    uint32 tell();
    bool eof();
    const std::string& name() const { return m_name; }

    // A value that lies whole in a memory-mode buffer is read inline, as loaders read whole
    // files value by value; every other read (and every failure) takes the full path.
    uint8 getU8() { return inlineRead<uint8>(&FileStream::readU8); }
    uint16 getU16() { return inlineRead<uint16>(&FileStream::readU16); }
    uint32 getU32() { return inlineRead<uint32>(&FileStream::readU32); }
    uint64 getU64();
    int8 get8() { return static_cast<int8>(inlineRead<uint8>(&FileStream::readS8)); }
    int16 get16();
    int32 get32() { return static_cast<int32>(inlineRead<uint32>(&FileStream::readS32)); }
    int64 get64();
    // A 16-bit byte count, then the bytes; counts of 8192 and more are refused.
    std::string getString();
    // Reads the 0xFE that opens a node and returns the node that starts after it.
    BinaryTreePtr getBinaryTree();

    void startNode(uint8 type);
    void endNode();
    void addU8(uint8 value);
    void addU16(uint16 value);
    void addU32(uint32 value);
    void addU64(uint64 value);
    void add8(int8 value);
    void add16(int16 value);
    void add32(int32 value);
    void add64(int64 value);
    // A 16-bit byte count, then the bytes; a text longer than 65,535 bytes is refused.
    void addString(const std::string& value);

    static constexpr uint32 kMaxStringLength = 8191;

private:
    // Reads the buffer of a memory-mode stream with a position of its own.
    friend class FileStreamCursor;

    enum class Vfs { WithoutText, WithText };
    [[noreturn]] void throwError(const std::string& message, Vfs vfs = Vfs::WithoutText) const;

    PHYSFS_File* openFile(const char* failure) const;
    // After close every read, write, seek and flush fails with its own message.
    void requireOpen(const char* failure) const;
    const uint8* takeBytes(uint32 count);
    void storeBytes(const void* bytes, uint32 count);
    template<typename T, typename FileRead>
    T readValue(FileRead fileRead);
    // The buffer holds bytes only in memory mode and until close, so the bounds test alone
    // tells that the value can be taken from it.
    template<typename T, typename Full>
    T inlineRead(Full full)
    {
        if(static_cast<uint64>(m_position) + sizeof(T) <= m_buffer.size()) {
            T value = 0;
            for(std::size_t i = 0; i < sizeof(T); ++i)
                value = static_cast<T>(value | static_cast<T>(static_cast<T>(m_buffer[m_position + i]) << (8 * i)));
            m_position += sizeof(T);
            return value;
        }
        return static_cast<T>((this->*full)());
    }
    uint8 readU8();
    uint16 readU16();
    uint32 readU32();
    uint8 readS8();
    uint32 readS32();
    template<typename T, typename FileWrite>
    void writeValue(T value, FileWrite fileWrite);

    std::string m_name;
    PHYSFS_File* m_fileHandle = nullptr;
    uint32 m_position = 0;
    bool m_writeable = false;
    bool m_memoryMode = false;
    bool m_closed = false;
    // A whole file is read over this buffer without filling it with zeros first.
    boost::container::vector<uint8> m_buffer;
};
