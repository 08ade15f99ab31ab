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

/// Registers the binding lists that this test executable contains. Each subsystem's list joins
/// here (and its library in tests/lua/CMakeLists.txt) once it registers its tables; the rows
/// of tables that are not registered are reported as pending.
void registerCatalogueBindings();
/// Whether a name of a registered table is bound by a later subsystem (reported as pending).
bool isBoundLater(const std::string& table, const std::string& name);
