// Feeds arbitrary text to the text casts and the text conversions of stdext.
#include <cstddef>
#include <cstdint>
#include <string>

#include <framework/stdext/cast.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/string.h>

// No result is compared with anything, so an input fails only by crashing or by an exception that
// the two catch blocks don't take.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built with an explicit length, so zero bytes inside the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Color color;
    Rect rect;
    Size sz;
    Point point;
    int i = 0;
    float f = 0;
    unsigned short us = 0;
    // The value is turned back into text only after a successful cast, so the input decides what
    // gets formatted.
    if(stdext::try_string_cast(text, color))
        (void)stdext::to_string(color);
    if(stdext::try_string_cast(text, rect))
        (void)stdext::to_string(rect);
    (void)stdext::try_string_cast(text, sz);
    (void)stdext::try_string_cast(text, point);
    (void)stdext::try_string_cast(text, i);
    (void)stdext::try_string_cast(text, f);
    (void)stdext::try_string_cast(text, us);
    try {
        (void)stdext::split_cast<Color>(text);
    } catch(const stdext::cast_exception&) {}
    (void)Color(text);

    (void)stdext::is_valid_utf8(text);
    (void)stdext::utf8_to_latin1(text);
    (void)stdext::latin1_to_utf8(text);
    const std::u16string wide = stdext::utf8_to_utf16(text);
    (void)stdext::utf16_to_utf8(wide);
    // Pairs raw bytes low byte first, so 41 00 becomes 'A' and unpaired surrogates can occur. Five
    // bytes give two units: the odd last byte is dropped, which keeps 2 * k + 1 inside the input.
    std::u16string units(size / 2, u'\0');
    for(std::size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(data[2 * k] | data[2 * k + 1] << 8);
    (void)stdext::utf16_to_latin1(units);
    (void)stdext::hex_to_dec(text);
    // The edits below need a mutable string, while resolve_path still takes the unedited text.
    std::string copy = text;
    stdext::trim(copy);
    stdext::ucwords(copy);
    stdext::replace_all(copy, "//", "/");
    try {
        (void)stdext::resolve_path(text, text);
    } catch(const stdext::exception&) {}
    return 0;
}
