#include <framework/net/xtea.h>

namespace {

constexpr uint32 kDelta = 0x9E3779B9;
constexpr int kCycles = 32;

uint32 loadWord(const uint8* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32>(p[3]) << 24);
}

void storeWord(uint8* p, uint32 v)
{
    p[0] = static_cast<uint8>(v);
    p[1] = static_cast<uint8>(v >> 8);
    p[2] = static_cast<uint8>(v >> 16);
    p[3] = static_cast<uint8>(v >> 24);
}

} // namespace

void xtea::encrypt(uint8* data, std::size_t size, const Key& key)
{
    for(std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = loadWord(data + offset);
        uint32 v1 = loadWord(data + offset + 4);
        uint32 sum = 0;
        for(int i = 0; i < kCycles; ++i) {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += kDelta;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }
        storeWord(data + offset, v0);
        storeWord(data + offset + 4, v1);
    }
}

void xtea::decrypt(uint8* data, std::size_t size, const Key& key)
{
    for(std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = loadWord(data + offset);
        uint32 v1 = loadWord(data + offset + 4);
        uint32 sum = kDelta * kCycles;
        for(int i = 0; i < kCycles; ++i) {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= kDelta;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }
        storeWord(data + offset, v0);
        storeWord(data + offset + 4, v1);
    }
}
