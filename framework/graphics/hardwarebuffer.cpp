/*
 * Ties a GL buffer name to an object's lifetime; write fills whichever buffer is bound to the
 * type, so bind has to come first.
 */
#include <framework/graphics/hardwarebuffer.h>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/graphics/graphics.h>

HardwareBuffer::HardwareBuffer(uint32 type) : m_type(type)
{
    glGenBuffers(1, &m_id);
    if(!m_id)
        g_logger.fatal("Unable to create hardware buffer.");
}

HardwareBuffer::~HardwareBuffer()
{
    // Once graphics has stopped there may be no context to delete from.
    if(m_id && g_graphics.isInitialized())
        glDeleteBuffers(1, &m_id);
}

void HardwareBuffer::bind()
{
    glBindBuffer(m_type, m_id);
}

void HardwareBuffer::unbind(uint32 type)
{
    glBindBuffer(type, 0);
}

void HardwareBuffer::write(const void* data, int byteSize, uint32 usage)
{
    glBufferData(m_type, byteSize, data, usage);
}
