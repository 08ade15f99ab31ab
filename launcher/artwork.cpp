/*
 * Turns PNG bytes held in memory into tightly packed 8-bit RGB pixels. decodeArtwork checks the
 * signature, then decodeInto drives libpng, which pulls its input through readBytes from a shared
 * Reader. Any libpng error jumps back into decodeInto, which frees the structures and reports
 * failure.
 */
#include <launcher/artwork.h>

#include <png.h>

#include <cstring>

namespace launcher {
namespace {

constexpr png_uint_32 s_largestSide = 8192;

struct Reader
{
    std::string_view bytes;
    size_t at = 0;
};

void readBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // The subtraction cannot wrap, because at never passes the size.
    if(length > reader->bytes.size() - reader->at)
        png_error(png, "truncated picture");
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
}

// libpng reports errors by longjmp; nothing with a destructor lives across the calls below
// except the picture, which is only resized before the rows are read.
bool decodeInto(Reader& reader, Picture& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if(!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if(!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if(setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    // Set before the header is read, so an oversized picture fails before pixels are allocated.
    png_set_user_limits(png, s_largestSide, s_largestSide);
    png_read_info(png, info);
    // Together these bring palette, grey, 16-bit and alpha pictures to three bytes per pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // The row buffer below relies on this size; longer rows would be written past its end.
    if(png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3)
        png_error(png, "unexpected pixel format");
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<size_t>(width) * height * 3);
    // An interlaced picture takes seven passes over the same rows, others one.
    const int passes = png_set_interlace_handling(png);
    for(int pass = 0; pass < passes; ++pass)
        for(png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, &picture.pixels[static_cast<size_t>(y) * width * 3], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

Expected<Picture> decodeArtwork(std::string_view bytes)
{
    if(bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return fail("artwork is not a PNG picture");
    // Reading starts at 0 again, as libpng expects the signature too.
    Reader reader{bytes};
    Picture picture;
    if(!decodeInto(reader, picture))
        return fail("artwork could not be decoded");
    return picture;
}

} // namespace launcher
