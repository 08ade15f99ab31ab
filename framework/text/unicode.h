#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 coding, one code point at a time and of whole texts. A program chooses once
// how it treats text that is not well formed and says so where it wraps these.
namespace zxtext {

constexpr char32_t s_replacementCharacter = 0xFFFD;

struct CodePoint
{
    // U+FFFD when the text is not well formed there.
    char32_t value = s_replacementCharacter;
    // The code units it takes; for an ill-formed sequence the longest beginning of a well-formed
    // one (at least one unit), so that decoding goes on after it.
    std::size_t length = 1;
    bool wellFormed = false;
};

// The code point that a non-empty UTF-8 text starts with. Overlong forms, surrogates and values
// beyond U+10FFFF are not well formed.
CodePoint decodeUtf8(std::string_view text);
// The code point that a non-empty UTF-16 text starts with; a surrogate without its partner is not
// well formed.
CodePoint decodeUtf16(std::u16string_view units);

void appendUtf8(std::string& out, char32_t code);
void appendUtf16(std::u16string& out, char32_t code);

// What a whole-text conversion does with a sequence that is not well formed.
enum class Malformed {
    Refuse,  // the conversion gives nothing
    Replace, // the sequence becomes U+FFFD and the conversion goes on
};

std::optional<std::u16string> utf8ToUtf16(std::string_view text, Malformed malformed);
std::optional<std::string> utf16ToUtf8(std::u16string_view units, Malformed malformed);

} // namespace zxtext
