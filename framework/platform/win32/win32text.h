#pragma once

#include <string>

// Text conversions for the system's wide calls. Bytes that are no UTF-8 become U+FFFD.
std::wstring win32Widen(const std::string& utf8);
