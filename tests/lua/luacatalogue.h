#pragma once

#include <string>
#include <vector>

/// The bound names and signatures of the script interface, kept as test data
/// (catalogue/luaapi.json), and the Lua tables they live in (catalogue/luatables.json).
struct CatalogueEntry
{
    std::string table;     // class or singleton table name, "_G" for globals
    std::string tableKind; // "class", "singleton" or "global"
    std::string entryKind; // "member", "static" or "function"
    std::string name;
    std::string signature;               // "(int, text) bool", "()" for no parameters and no result, or "raw"
    std::vector<std::string> parameters; // types as the catalogue spells them
    bool raw = false;
};

struct CatalogueClass
{
    std::string name;
    std::string base;
};

struct Catalogue
{
    std::vector<CatalogueEntry> entries;
    std::vector<CatalogueClass> classes;
    std::vector<std::string> singletons;

    static Catalogue load(const std::string& directory);
};

/// A Lua expression that the parameter's cast rejects, with the Lua type name it shows;
/// empty for the types whose casts never fail (booleans, text).
struct FailingValue
{
    std::string expression;
    std::string luaType;
};
FailingValue failingValueFor(const std::string& type);
/// A Lua expression that the parameter's cast accepts.
std::string acceptedValueFor(const std::string& type);
/// The engine type name that the cast error of a parameter of that type names.
std::string castTypeNameFor(const std::string& type);

/// Registers the engine's and the client's binding lists, as the client's start does.
void registerCatalogueBindings();
