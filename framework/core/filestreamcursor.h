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
