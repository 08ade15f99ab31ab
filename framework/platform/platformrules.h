#pragma once

#include <optional>
#include <string>
#include <vector>

#include <framework/stdext/types.h>

// The text rules behind the operating-system services, free of any system call so that they
// can be checked on their own.
namespace platformrules {

// Every "/" becomes "\".
std::string toSystemSeparators(std::string path);
// Every "\" becomes "/".
std::string toEngineSeparators(std::string path);

// The parameters text of a Windows program start: each argument after one space, enclosed in
// double quotes, with embedded quotes and the backslashes before them escaped so that the
// system's command-line splitting gives back exactly the arguments.
std::string windowsCommandLine(const std::vector<std::string>& args);
// The program with ".exe" appended unless its name already ends with exactly ".exe" (letter
// case included).
std::string withExeSuffix(const std::string& program);
// The program as Windows starts it: system separators and the ".exe" rule.
std::string windowsProgramPath(const std::string& program);

// The address to open, or nothing when it must not be opened: texts that begin with "http://"
// or "https://" (any letter case) stay as they are, texts without a scheme get "http://" in
// front, anything with another scheme is refused.
std::optional<std::string> webAddressToOpen(const std::string& url);

// The processor name from the text of /proc/cpuinfo: the value of the first "model name"
// line, at most 1024 bytes, cut at the first zero byte; empty when there is none.
std::string cpuNameFromCpuInfo(const std::string& cpuInfo);

} // namespace platformrules
