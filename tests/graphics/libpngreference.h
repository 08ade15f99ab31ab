/*
 * Decoding runs from a byte vector in memory to one contiguous pixel buffer. decode gives libpng a
 * cursor over the input, sets the conversions, refreshes the header info and only then sizes the
 * output and reads the rows. A decoding error, including one raised by the read callback, jumps
 * back to the setjmp point and becomes a false return.
 */
#pragma once

// Decodes a PNG with the system's libpng into 8-bit RGBA: the independent reference the codec's
// output is compared with. 16-bit samples keep their high byte; tRNS becomes alpha.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace libpngreference {

struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

namespace detail {
struct Source
{
    const uint8_t* data;
    size_t size;
    size_t at;
};
inline void read(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // at never exceeds size, so the subtraction cannot wrap; png_error does not return, so the
    // copy below stays in bounds.
    if(src->size - src->at < length)
        png_error(png, "read past the end");
    std::memcpy(out, src->data + src->at, length);
    src->at += length;
}
} // namespace detail

// False when libpng refuses the data.
inline bool decode(const std::vector<uint8_t>& file, Picture& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    detail::Source src{file.data(), file.size(), 0};
    // Declared ahead of setjmp, so a jump back from libpng still reaches its destructor.
    std::vector<png_bytep> rows;
    if(setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, detail::read);
    png_read_info(png, info);
    const png_byte type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if(type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the conversions and precede the row reads: it brings libpng's row layout to the
    // four bytes per pixel reserved below.
    png_read_update_info(png, info);
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.rgba.assign(size_t(picture.width) * picture.height * 4, 0);
    rows.resize(picture.height);
    for(uint32_t y = 0; y < picture.height; ++y)
        rows[y] = picture.rgba.data() + size_t(y) * picture.width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace libpngreference
