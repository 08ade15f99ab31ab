#pragma once

#include <launcher/error.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Strict JSON reading for every file the launcher trusts: one value, known keys only.
namespace launcher::json {

using Json = nlohmann::ordered_json;

// One key of a record; assign stores the value or tells why it cannot.
struct Field
{
    std::string_view name;
    std::function<Status(const Json& value, std::string_view name)> assign;
};

// Reads the first JSON value of bytes through read, then accepts only white space after it.
// An object whose keys repeat, also when they differ only in letter case, is refused.
Status decodeStrict(std::string_view bytes, const std::function<Status(const Json&)>& read);

// Fills a record from an object. Keys match exactly, else without regard to letter case;
// a key that no field takes is an error. null leaves the record as it is.
Status decodeObject(const Json& value, const std::vector<Field>& fields);

std::function<Status(const Json&, std::string_view)> text(std::string& target);
std::function<Status(const Json&, std::string_view)> integer(int64_t& target);
// Bytes travel as standard Base64 text.
std::function<Status(const Json&, std::string_view)> bytes(std::string& target);

Status typeError(const Json& value, std::string_view expected, std::string_view name);

// Compact, or indented by two spaces. Every JSON text the launcher writes goes through here:
// bytes that are not UTF-8 (a file name from a foreign code page) become U+FFFD instead of
// ending the program.
std::string encode(const Json& value, bool indented);
// The same for a value whose keys are kept in alphabetical order.
std::string encode(const nlohmann::json& value, bool indented);

} // namespace launcher::json
