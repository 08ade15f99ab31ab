#pragma once

#include <framework/core/filestream.h>

#include <string>

// Reads values of a memory-mode stream through a position of its own. A loader that reads a
// record value by value through the stream makes the compiler load and store the stream's
// position around every value (its byte buffer may alias whatever the loader writes); this
// cursor's pointers stay in registers. The stream's position follows when the cursor goes.
// A value that does not lie whole in the buffer, and every value of a stream in file mode, is
// read by the stream itself, which throws its own error.
class FileStreamCursor
{
public:
    explicit FileStreamCursor(FileStream& stream) : m_stream(stream) { load(); }
    ~FileStreamCursor() { store(); }

    FileStreamCursor(const FileStreamCursor&) = delete;
    FileStreamCursor& operator=(const FileStreamCursor&) = delete;

    uint8 getU8() { return read<uint8>(&FileStream::getU8); }
    uint16 getU16() { return read<uint16>(&FileStream::getU16); }
    uint32 getU32() { return read<uint32>(&FileStream::getU32); }
    int8 get8() { return static_cast<int8>(read<uint8>(&FileStream::getU8)); }
    int32 get32() { return static_cast<int32>(read<uint32>(&FileStream::getU32)); }
    // The next count bytes when they lie whole in the buffer, the cursor moved past them; null
    // otherwise, the cursor unmoved, for a reader that then takes its values one by one and so
    // meets the stream's own error where the bytes end.
    const uint8* take(std::size_t count)
    {
        if(static_cast<std::size_t>(m_end - m_at) < count)
            return nullptr;
        const uint8* bytes = m_at;
        m_at += count;
        return bytes;
    }
    // Little-endian values of bytes that take() handed out.
    static uint16 u16At(const uint8* bytes) { return static_cast<uint16>(bytes[0] | bytes[1] << 8); }
    static uint32 u32At(const uint8* bytes)
    {
        return static_cast<uint32>(bytes[0]) | static_cast<uint32>(bytes[1]) << 8 |
               static_cast<uint32>(bytes[2]) << 16 | static_cast<uint32>(bytes[3]) << 24;
    }
    std::string getString()
    {
        store();
        std::string text = m_stream.getString();
        load();
        return text;
    }

private:
    template<typename T>
    T read(T (FileStream::*full)())
    {
        if(static_cast<std::size_t>(m_end - m_at) >= sizeof(T)) {
            T value = 0;
            for(std::size_t i = 0; i < sizeof(T); ++i)
                value = static_cast<T>(value | static_cast<T>(static_cast<T>(m_at[i]) << (8 * i)));
            m_at += sizeof(T);
            return value;
        }
        store();
        const T value = (m_stream.*full)();
        load();
        return value;
    }
    // Hands the position to the stream, and takes it back after the stream has read.
    void store()
    {
        if(m_begin)
            m_stream.m_position = static_cast<uint32>(m_at - m_begin);
    }
    void load()
    {
        // Only an open stream in memory mode has bytes to read here.
        if(!m_stream.m_memoryMode || m_stream.m_closed || m_stream.m_position > m_stream.m_buffer.size()) {
            m_begin = m_at = m_end = nullptr;
            return;
        }
        m_begin = m_stream.m_buffer.data();
        m_at = m_begin + m_stream.m_position;
        m_end = m_begin + m_stream.m_buffer.size();
    }

    FileStream& m_stream;
    const uint8* m_begin = nullptr;
    const uint8* m_at = nullptr;
    const uint8* m_end = nullptr;
};
