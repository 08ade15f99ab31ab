/*
 * Reads JSON more strictly than the parser alone and writes it in one uniform way. decodeStrict
 * cuts the first value out of the input, parses it while RepeatedKeys watches the keys, hands the
 * result to the caller's reader and last looks for trailing content. That reader usually calls
 * decodeObject, which sends each member to the assigner of its Field; text, integer and bytes
 * build such assigners. The assigners hold references to their targets, so a record must outlive
 * its field list.
 */
#include <launcher/strictjson.h>
#include <launcher/textcodec.h>

#include <limits>
#include <optional>
#include <set>

namespace launcher::json {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(std::string_view bytes, size_t at)
{
    while(at < bytes.size() && isSpace(bytes[at]))
        ++at;
    return at;
}

// Where the first JSON value ends, found by its brackets and strings alone; the parser
// then judges whether that part is valid.
size_t firstValueEnd(std::string_view bytes)
{
    // Empty or blank input gives the full length here, and the parser then reports the missing
    // value.
    size_t at = skipSpace(bytes, 0);
    if(at == bytes.size())
        return at;
    char first = bytes[at];
    // Numbers, true, false and null have no closing mark, so they end at the first character that
    // scalarChar does not accept.
    if(first != '{' && first != '[' && first != '"') {
        auto scalarChar = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
                   c == '.';
        };
        size_t start = at;
        while(at < bytes.size() && scalarChar(bytes[at]))
            ++at;
        // A character that can begin no value, such as a stray "}", is still passed on as one byte
        // so that the parser reports it.
        return at == start ? start + 1 : at;
    }
    size_t depth = 0;
    bool inString = false;
    // In {"a":"}"} x the brace at offset 6 lies inside a string and is ignored, the one at offset
    // 8 brings depth to 0, and the result is 9. depth cannot wrap below zero, because the scan
    // returns as soon as the outermost bracket closes.
    for(; at < bytes.size(); ++at) {
        char c = bytes[at];
        if(inString) {
            // Skips the escaped character, so \" does not end the string. After a backslash in the
            // last byte, at runs past the end and the loop stops.
            if(c == '\\')
                ++at;
            else if(c == '"')
                inString = false;
            if(!inString && depth == 0)
                return at + 1;
            continue;
        }
        if(c == '"')
            inString = true;
        else if(c == '{' || c == '[')
            ++depth;
        else if((c == '}' || c == ']') && --depth == 0)
            return at + 1;
    }
    // A string or bracket was left open; the parser gets the whole input and refuses it.
    return bytes.size();
}

bool equalFold(std::string_view a, std::string_view b)
{
    return asciiLower(a) == asciiLower(b);
}

// Watches the keys of every object while it is parsed. The parser keeps only one member per
// key, and records match keys without regard to letter case, so two keys that fold alike
// would leave one reader taking the first and another the last: such an object is refused.
class RepeatedKeys
{
public:
    // Keeps one set of folded keys for each open object, innermost last, so the same key may
    // appear in an outer and a nested object. Returning true tells the parser to keep the value.
    bool onEvent(Json::parse_event_t event, const Json& parsed)
    {
        switch(event) {
        case Json::parse_event_t::object_start: m_open.emplace_back(); break;
        case Json::parse_event_t::object_end:
            if(!m_open.empty())
                m_open.pop_back();
            break;
        case Json::parse_event_t::key:
            if(!m_open.empty() && !m_open.back().insert(asciiLower(parsed.get_ref<const std::string&>())).second &&
               !m_first)
                m_first = parsed.get<std::string>();
            break;
        default: break;
        }
        return true;
    }
    const std::optional<std::string>& first() const { return m_first; }

private:
    std::vector<std::set<std::string>> m_open;
    std::optional<std::string> m_first;
};

// The exact pass runs over the whole list before the folded one, so a field spelt exactly like the
// key wins over an earlier one that differs in case.
const Field* findField(const std::vector<Field>& fields, std::string_view key)
{
    for(const Field& field : fields)
        if(field.name == key)
            return &field;
    for(const Field& field : fields)
        if(equalFold(field.name, key))
            return &field;
    return nullptr;
}

template<typename Value>
std::string encodeReplacing(const Value& value, bool indented)
{
    // An indent of -1 means a single line, and false leaves characters beyond ASCII unescaped.
    return value.dump(indented ? 2 : -1, ' ', false, Value::error_handler_t::replace);
}

} // namespace

Status typeError(const Json& value, std::string_view expected, std::string_view name)
{
    return fail("json: cannot unmarshal " + std::string(value.type_name()) + " into " + std::string(expected) +
                " field \"" + std::string(name) + "\"");
}

Status decodeStrict(std::string_view bytes, const std::function<Status(const Json&)>& read)
{
    size_t end = firstValueEnd(bytes);
    Json value;
    RepeatedKeys repeated;
    try {
        value = Json::parse(bytes.substr(0, end), [&repeated](int, Json::parse_event_t event, Json& parsed) {
            return repeated.onEvent(event, parsed);
        });
    } catch(const Json::exception& error) {
        return fail(error.what());
    }
    // Tested after parsing, so a syntax error is reported before a repeated key, and before read,
    // so no target is filled from an ambiguous object.
    if(repeated.first())
        return fail("json: duplicate field " + launcher::quoted(*repeated.first()));
    if(Status error = read(value))
        return error;
    // read has already run by now. On any error the caller must treat its record as possibly half
    // filled.
    if(skipSpace(bytes, end) != bytes.size())
        return fail("extra JSON content");
    return std::nullopt;
}

Status decodeObject(const Json& value, const std::vector<Field>& fields)
{
    if(value.is_null())
        return std::nullopt;
    if(!value.is_object())
        return fail("json: cannot unmarshal " + std::string(value.type_name()) + " into an object");
    for(const auto& [key, member] : value.items()) {
        const Field* field = findField(fields, key);
        if(!field)
            return fail("json: unknown field " + launcher::quoted(key));
        // Passes the field's own name, so errors show the expected spelling and not the one in the
        // input.
        if(Status error = field->assign(member, field->name))
            return error;
    }
    return std::nullopt;
}

std::function<Status(const Json&, std::string_view)> text(std::string& target)
{
    return [&target](const Json& value, std::string_view name) -> Status {
        if(value.is_null())
            return std::nullopt;
        if(!value.is_string())
            return typeError(value, "string", name);
        target = value.get<std::string>();
        return std::nullopt;
    };
}

std::function<Status(const Json&, std::string_view)> integer(int64_t& target)
{
    return [&target](const Json& value, std::string_view name) -> Status {
        if(value.is_null())
            return std::nullopt;
        // The parser stores numbers without a minus sign as unsigned, and is_number_integer is
        // true for those as well. This branch thus takes the negative ones, and the next takes the
        // rest up to 9223372036854775807; one more, or a fraction such as 1.0, is a type error.
        if(value.is_number_integer() && !value.is_number_unsigned()) {
            target = value.get<int64_t>();
            return std::nullopt;
        }
        if(value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
            target = static_cast<int64_t>(value.get<uint64_t>());
            return std::nullopt;
        }
        return typeError(value, "integer", name);
    };
}

std::function<Status(const Json&, std::string_view)> bytes(std::string& target)
{
    return [&target](const Json& value, std::string_view name) -> Status {
        // Unlike text and integer, null empties the target here instead of leaving its old value.
        if(value.is_null()) {
            target.clear();
            return std::nullopt;
        }
        if(!value.is_string())
            return typeError(value, "byte string", name);
        auto decoded = base64Decode(value.get_ref<const std::string&>());
        if(!decoded)
            return fail("illegal base64 data in field \"" + std::string(name) + "\"");
        target = std::move(*decoded);
        return std::nullopt;
    };
}

std::string encode(const Json& value, bool indented)
{
    return encodeReplacing(value, indented);
}

std::string encode(const nlohmann::json& value, bool indented)
{
    return encodeReplacing(value, indented);
}

} // namespace launcher::json
