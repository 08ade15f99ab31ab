#pragma once

#include <array>
#include <cstddef>

#include <framework/stdext/types.h>

/// The XTEA block cipher: 32 cycles, delta 0x9E3779B9, 8-byte blocks as two little-endian
/// words, each block on its own (no chaining). The size is a multiple of 8. Several blocks go
/// at once where the processor has vector units (SSE2, AVX2 when present).
namespace xtea {

using Key = std::array<uint32, 4>;

void encrypt(uint8* data, std::size_t size, const Key& key);
void decrypt(uint8* data, std::size_t size, const Key& key);

/// One block at a time: the portable form, which the vector forms match byte for byte.
void encryptScalar(uint8* data, std::size_t size, const Key& key);
void decryptScalar(uint8* data, std::size_t size, const Key& key);

} // namespace xtea
