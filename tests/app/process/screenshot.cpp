#include <tests/app/process/screenshot.h>

#include <algorithm>
#include <fstream>
#include <set>

Screenshot::Screenshot(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> m_width >> m_height >> maxValue;
    in.get();
    if(magic != "P6" || maxValue != 255 || m_width <= 0 || m_height <= 0)
        return;
    m_bytes.resize(size_t(m_width) * m_height * 3);
    in.read(reinterpret_cast<char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
    if(!in)
        m_bytes.clear();
}

long Screenshot::at(int x, int y) const
{
    const size_t i = (size_t(y) * m_width + x) * 3;
    return long(m_bytes[i]) << 16 | long(m_bytes[i + 1]) << 8 | m_bytes[i + 2];
}

size_t Screenshot::distinctColors() const
{
    std::set<long> colors;
    for(int y = 0; y < m_height; ++y)
        for(int x = 0; x < m_width; ++x)
            colors.insert(at(x, y));
    return colors.size();
}

double Screenshot::changedShare(const Screenshot& other) const
{
    size_t changed = 0;
    for(size_t i = 0; i < m_bytes.size(); i += 3)
        changed += m_bytes[i] != other.m_bytes[i] || m_bytes[i + 1] != other.m_bytes[i + 1] ||
                   m_bytes[i + 2] != other.m_bytes[i + 2];
    return double(changed) / double(m_bytes.size() / 3);
}

bool Screenshot::hasColorNear(int x, int y, int half, const std::function<bool(long)>& matches) const
{
    for(int py = std::max(0, y - half); py <= std::min(m_height - 1, y + half); ++py)
        for(int px = std::max(0, x - half); px <= std::min(m_width - 1, x + half); ++px)
            if(matches(at(px, py)))
                return true;
    return false;
}
