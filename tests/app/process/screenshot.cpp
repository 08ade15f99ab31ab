/*
 * Reads a binary PPM into one flat array of RGB bytes and answers questions about its colours. The
 * constructor fills the array once; afterwards the methods only read it. Box searches clip to the
 * picture and hand packed colours to the caller's predicate.
 */
#include <tests/app/process/screenshot.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

Screenshot::Screenshot(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> m_width >> m_height >> maxValue;
    // A single whitespace byte separates the header from the pixels; skipping more could swallow
    // pixel bytes that look like blanks.
    in.get();
    if(magic != "P6" || maxValue != 255 || m_width <= 0 || m_height <= 0)
        return;
    m_bytes.resize(size_t(m_width) * m_height * 3);
    in.read(reinterpret_cast<char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
    // A short read leaves no bytes, so isValid() is false even though width and height keep the
    // header's values.
    if(!in)
        m_bytes.clear();
}

long Screenshot::at(int x, int y) const
{
    // Rows follow each other without padding: in a picture 10 wide, (2, 1) starts at byte (1 * 10
    // + 2) * 3 = 36.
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
    // Both pictures must have the same size, since this one's length bounds the reads from the
    // other. A pixel counts once, however many of its channels differ.
    for(size_t i = 0; i < m_bytes.size(); i += 3)
        changed += m_bytes[i] != other.m_bytes[i] || m_bytes[i + 1] != other.m_bytes[i + 1] ||
                   m_bytes[i + 2] != other.m_bytes[i + 2];
    return double(changed) / double(m_bytes.size() / 3);
}

int Screenshot::countNear(int x, int y, int half, const std::function<bool(long)>& matches) const
{
    // Both edges belong to the box: half = 2 covers 5 by 5 pixels before clipping.
    return countIn(x - half, y - half, x + half, y + half, matches);
}

int Screenshot::countIn(int left, int top, int right, int bottom, const std::function<bool(long)>& matches) const
{
    int count = 0;
    for(int py = std::max(0, top); py <= std::min(m_height - 1, bottom); ++py)
        for(int px = std::max(0, left); px <= std::min(m_width - 1, right); ++px)
            count += matches(at(px, py));
    return count;
}

bool Screenshot::hasColorNear(int x, int y, int half, const std::function<bool(long)>& matches) const
{
    return countNear(x, y, half, matches) > 0;
}

std::vector<int> Screenshot::regionSizes(int left, int top, int right, int bottom,
                                         const std::function<bool(long)>& matches) const
{
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, m_width - 1), bottom = std::min(bottom, m_height - 1);
    const int width = right - left + 1;
    std::vector<int> sizes;
    if(width <= 0 || bottom < top)
        return sizes;
    std::vector<bool> seen(size_t(width) * (bottom - top + 1), false);
    const auto index = [&](int x, int y) { return size_t(y - top) * width + (x - left); };
    for(int y = top; y <= bottom; ++y)
        for(int x = left; x <= right; ++x) {
            if(seen[index(x, y)] || !matches(at(x, y)))
                continue;
            // Pixels are marked when pushed, not when popped, so one reached from several
            // neighbours is counted once.
            seen[index(x, y)] = true;
            std::vector<std::pair<int, int>> open{{x, y}};
            int size = 0;
            while(!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                ++size;
                for(int ny = std::max(top, py - 1); ny <= std::min(bottom, py + 1); ++ny)
                    for(int nx = std::max(left, px - 1); nx <= std::min(right, px + 1); ++nx)
                        if(!seen[index(nx, ny)] && matches(at(nx, ny))) {
                            seen[index(nx, ny)] = true;
                            open.push_back({nx, ny});
                        }
            }
            sizes.push_back(size);
        }
    // Sorting ascending through reverse iterators leaves the largest size first.
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}
