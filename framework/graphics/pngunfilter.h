#pragma once

#include <cstddef>
#include <cstdint>

// The row filters that chain each pixel to the one on its left (Sub, Average, Paeth), undone a
// whole pixel per step instead of a byte per step, for the pixel sizes of 8 bits and more.
namespace pngunfilter {

/// Undoes the filter of the row src into dst (src itself or another row of length bytes) as
/// pngrows::unfilterRowScalar does, byte for byte. False when there is no such form for the
/// filter and unit; dst is then left untouched.
bool unfilterPixels(uint8_t filterType, uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length,
                    size_t unit);

/// Undoes the Paeth filter of two rows that follow each other: src0 over prev into dst0, then
/// src1 over dst0 into dst1, as two calls of unfilterPixels would. False when there is no such
/// form for the unit or processor; nothing is written then.
bool unfilterPaethPair(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, const uint8_t* prev,
                       size_t length, size_t unit);

/// Whether the SSE4.1 forms serve where the processor has them (the default); tests turn them
/// off to reach the SSE2 forms.
void allowSse41(bool allowed);

} // namespace pngunfilter
