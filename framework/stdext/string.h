#pragma once

#include <string>
#include <vector>

#include <framework/stdext/types.h>

// Text utilities. Texts are byte strings; Latin-1 is ISO 8859-1; UTF-16 is held in std::u16string.
namespace stdext {

/// The local date and time now, as "%b %d %Y %H:%M:%S" (e.g. "Dec 04 2026 05:35:02").
std::string date_to_string();

/// Well-formed UTF-8 up to the first zero byte, single bytes limited to tab, LF, CR and 0x20-0x7E.
bool is_valid_utf8(const std::string& src);
std::string utf8_to_latin1(const std::string& src);
std::string latin1_to_utf8(const std::string& src);

/// UTF-16 conversions with a room of 4096 units (bytes on the UTF-8 side) including the
/// terminator: the input stops at its first zero, a result that does not fit gives empty,
/// and invalid input becomes U+FFFD.
std::u16string utf8_to_utf16(const std::string& src);
std::string utf16_to_utf8(const std::u16string& src);
std::u16string latin1_to_utf16(const std::string& src);
std::string utf16_to_latin1(const std::u16string& src);

/// Latin-1 aware case: A-Z and 0xC0-0xDF gain 0x20 (tolower), a-z and 0xE0-0xFF lose it (toupper).
void tolower(std::string& str);
void toupper(std::string& str);
char tolower(char c);
char toupper(char c);

/// Removes leading and trailing space, tab, LF, VT, FF and CR, in place.
void trim(std::string& str);
/// Upper-cases the first byte and every byte right after a space (0x20), in place.
void ucwords(std::string& str);

bool starts_with(const std::string& str, const std::string& test);
bool ends_with(const std::string& str, const std::string& test);

std::string dec_to_hex(uint64 num);
/// Reads a base-16 number as formatted input does; 0 when there is none.
uint64 hex_to_dec(const std::string& str);

/// Resolves a file name written inside the file at sourcePath; throws stdext::exception
/// when sourcePath names no directory.
std::string resolve_path(const std::string& filePath, std::string sourcePath);

/// Cuts at every byte that occurs in separators; empty pieces are kept.
std::vector<std::string> split(const std::string& str, const std::string& separators = " ");
/// Replaces every occurrence of search, left to right, never searching replaced text again.
void replace_all(std::string& str, const std::string& search, const std::string& replacement);

} // namespace stdext
