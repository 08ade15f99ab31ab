/*
 * Turns the JSON description of the script interface into typed test data, and maps a catalogue
 * type spelling to what a cast test needs for it. Catalogue::load reads the two files and splits
 * each signature into parameter spellings. Those spellings are then the input of failingValueFor,
 * acceptedValueFor and castTypeNameFor, which give a rejected Lua expression, an accepted one and
 * the type name expected in the error. The three rely on the same small classifiers, so a change
 * to one classifier can shift several answers at once.
 */
#include "luacatalogue.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <framework/core/logger.h>
#include <framework/stdext/demangle.h>

namespace {

std::string trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    // Text of nothing but spaces, or no text, has no first character to find and gives an empty
    // string.
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The parameter types of "(a, function(b, c), d) result", split at the top-level commas.
std::vector<std::string> parseParameters(const std::string& signature)
{
    std::vector<std::string> parameters;
    // A signature such as "raw" has no parameter list and gives no parameters.
    if(signature.empty() || signature[0] != '(')
        return parameters;
    // The loop starts behind the opening parenthesis, so depth 0 means directly inside the list.
    // In "(a, function(b, c), d) result" the comma between b and c is met at depth 1 and stays in
    // the text, which leaves "a", "function(b, c)" and "d".
    int depth = 0;
    std::string current;
    for(size_t i = 1; i < signature.size(); ++i) {
        const char c = signature[i];
        if(c == '(')
            ++depth;
        // The depth drops at every closing parenthesis, but only the one met at depth 0 ends the
        // list, so the result type behind it is not read.
        if(c == ')' && depth-- == 0)
            break;
        if(c == ',' && depth == 0) {
            parameters.push_back(trim(current));
            current.clear();
            continue;
        }
        current += c;
    }
    // The last parameter has no comma after it. For "()" nothing was collected, and no empty
    // parameter is added.
    if(!trim(current).empty())
        parameters.push_back(trim(current));
    return parameters;
}

const std::set<std::string>& numberTypes()
{
    static const std::set<std::string> types = {"int", "uint8", "uint16", "uint32", "uint64", "float", "double"};
    return types;
}

const std::set<std::string>& valueTypes()
{
    static const std::set<std::string> types = {"Color", "Rect", "Point", "Size"};
    return types;
}

// Enumerations and classes are told apart by their spelling: the catalogue writes enumerations
// qualified or with the known unqualified names.
bool isEnumeration(const std::string& type)
{
    static const std::set<std::string> plain = {"tileflags_t", "ThingCategory", "ThingAttr", "ItemCategory"};
    return type.find("::") != std::string::npos || plain.count(type) != 0;
}

bool isTableOnly(const std::string& type)
{
    return type == "Position" || type == "Outfit" || type == "QZMLNode" || type.rfind("vector of ", 0) == 0;
}

std::string vectorName(const std::string& element)
{
    return "std::vector<" + element + ", std::allocator<" + element + "> >";
}

} // namespace

Catalogue Catalogue::load(const std::string& directory)
{
    Catalogue catalogue;
    boost::property_tree::ptree entries;
    // A file that cannot be read or parsed throws here, and so does a row that lacks one of the
    // keys below.
    boost::property_tree::read_json(directory + "/luaapi.json", entries);
    for(const auto& [key, row] : entries) {
        CatalogueEntry entry;
        entry.table = row.get<std::string>("table");
        entry.tableKind = row.get<std::string>("table_kind");
        entry.entryKind = row.get<std::string>("entry_kind");
        entry.name = row.get<std::string>("name");
        entry.signature = row.get<std::string>("signature");
        entry.raw = entry.signature == "raw";
        entry.parameters = parseParameters(entry.signature);
        catalogue.entries.push_back(entry);
    }
    boost::property_tree::ptree tables;
    boost::property_tree::read_json(directory + "/luatables.json", tables);
    for(const auto& [key, row] : tables.get_child("classes"))
        catalogue.classes.push_back({row.get<std::string>("name"), row.get<std::string>("base")});
    for(const auto& [key, row] : tables.get_child("singletons"))
        catalogue.singletons.push_back(row.get_value<std::string>());
    return catalogue;
}

FailingValue failingValueFor(const std::string& type)
{
    if(type == "bool" || type == "text")
        return {};
    // Table types first: a vector of an enumeration is spelled with the enumeration's scope.
    if(valueTypes().count(type) || isTableOnly(type))
        return {"true", "boolean"};
    if(numberTypes().count(type) || isEnumeration(type))
        return {"{}", "table"};
    if(type.rfind("function(", 0) == 0)
        return {"5", "number"};
    return {"5", "number"}; // an object
}

std::string acceptedValueFor(const std::string& type)
{
    // Position has to come before the table check, which would also match it and give a table
    // without coordinates.
    if(type == "Position")
        return "{x = 0, y = 0, z = 0}";
    if(isTableOnly(type))
        return "{}";
    if(numberTypes().count(type) || isEnumeration(type))
        return "0";
    return "nil";
}

std::string castTypeNameFor(const std::string& type)
{
    static const std::map<std::string, std::string> names = {
        {"int", "int"},
        {"uint8", "unsigned char"},
        {"uint16", "unsigned short"},
        {"uint32", "unsigned int"},
        {"uint64", "unsigned long long"},
        {"float", "float"},
        {"double", "double"},
        {"Color", "Color"},
        {"Rect", "TRect<int>"},
        {"Point", "TPoint<int>"},
        {"Size", "TSize<int>"},
        {"Position", "Position"},
        {"Outfit", "Outfit"},
        {"QZMLNode", "stdext::shared_object_ptr<QZMLNode>"},
        {"vector of text", stdext::class_name<std::vector<std::string>>()},
        {"function()", stdext::class_name<std::function<void()>>()},
        {"function(Fw::LogLevel, text, int64)", stdext::class_name<Logger::OnLogCallback>()},
    };
    // The listed names win over the rules below: "vector of text" would otherwise become a vector
    // of a type called text.
    if(const auto it = names.find(type); it != names.end())
        return it->second;
    // The prefix is 10 characters long. The element is used as spelled, without a look into the
    // map, so one whose engine name differs needs a row of its own above.
    if(type.rfind("vector of ", 0) == 0)
        return vectorName(type.substr(10));
    if(isEnumeration(type))
        return type;
    return "stdext::shared_object_ptr<" + type + ">";
}
