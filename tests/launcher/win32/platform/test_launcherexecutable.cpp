/*
 * Inspects the built launcher executable without running it. One test parses the file's bytes as a
 * 64-bit PE image and checks which modules and functions its import table names; the other loads
 * it as data and looks for an icon resource. The parser returns what it has read so far when the
 * bytes run out, so an empty map means that nothing could be read.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

// The launcher's program file as the system sees it: what it links and what it carries.
namespace {

// The functions of a PE file's import table, by module (in lower case).
std::map<std::string, std::set<std::string>> importsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::set<std::string>> imports;
    // Subtracting from the image size avoids the overflow that offset + size could have. In an
    // image of 100 bytes, offset 90 with size 20 is refused, as only 10 bytes remain.
    auto at = [&](size_t offset, size_t size) -> const char* {
        return offset <= image.size() && size <= image.size() - offset ? image.data() + offset : nullptr;
    };
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    if(!at(0, sizeof dos))
        return imports;
    std::memcpy(&dos, image.data(), sizeof dos);
    // A negative e_lfanew becomes a huge size_t here and is refused by the bounds check.
    const char* ntBytes = at(static_cast<size_t>(dos.e_lfanew), sizeof nt);
    if(!ntBytes)
        return imports;
    std::memcpy(&nt, ntBytes, sizeof nt);
    // The section headers follow the optional header, whose length comes from the file itself and
    // not from the structure's size.
    const size_t sectionsAt = static_cast<size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                              nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    const char* sectionBytes = at(sectionsAt, sections.size() * sizeof(IMAGE_SECTION_HEADER));
    if(!sectionBytes)
        return imports;
    std::memcpy(sections.data(), sectionBytes, sections.size() * sizeof(IMAGE_SECTION_HEADER));
    // The table holds addresses in the loaded image, while the bytes here lie as in the file. With
    // a section at address 0x2000 stored at 0x600, address 0x2010 is offset 0x610. An address in
    // no section gives the image size, which at() and text() treat as out of range.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for(const auto& section : sections)
            if(rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
                return section.PointerToRawData + (rva - section.VirtualAddress);
        return image.size();
    };
    auto text = [&](DWORD rva) {
        const size_t offset = fileOffset(rva);
        // c_str() guarantees a final zero, so a name cut off by the end of the file still ends
        // there.
        return offset < image.size() ? std::string(image.c_str() + offset) : std::string();
    };
    const DWORD table = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // The table carries no count that is used here; a descriptor without a name ends it.
    for(DWORD entry = table;; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor{};
        const char* bytes = at(fileOffset(entry), sizeof descriptor);
        if(!bytes)
            break;
        std::memcpy(&descriptor, bytes, sizeof descriptor);
        if(descriptor.Name == 0)
            break;
        std::string module = text(descriptor.Name);
        // The case of module names varies between linkers' libraries, and the tests look them up
        // in lower case.
        for(char& c : module)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // This makes the module's entry even if it has no named functions, so a module imported by
        // ordinal alone is still found.
        auto& functions = imports[module];
        // This list keeps the names; the loader overwrites the parallel FirstThunk list with
        // addresses.
        for(DWORD thunk = descriptor.OriginalFirstThunk;; thunk += sizeof(ULONGLONG)) {
            ULONGLONG value = 0;
            const char* thunkBytes = at(fileOffset(thunk), sizeof value);
            if(!thunkBytes)
                break;
            std::memcpy(&value, thunkBytes, sizeof value);
            if(value == 0)
                break;
            // The top bit marks an import by ordinal, which has no name. Otherwise the value is
            // the address of a two-byte hint followed by the name, so 0x3000 leads to text at
            // 0x3002.
            if(!(value & IMAGE_ORDINAL_FLAG64))
                functions.insert(text(static_cast<DWORD>(value) + offsetof(IMAGE_IMPORT_BY_NAME, Name)));
        }
    }
    return imports;
}

// The window's and the shell's modules are reached by name alone. What is left of user32 in the
// table is the crypto library's own (its fatal-error report).
TEST(LauncherExecutable, LinksNoWindowOrShellModule)
{
    const auto imports = importsOf(ZX_LAUNCHER_EXECUTABLE);
    // Without this check an unreadable file would give an empty map and pass the tests for absent
    // modules.
    ASSERT_TRUE(imports.count("kernel32.dll")) << "no import table read from " << ZX_LAUNCHER_EXECUTABLE;
    for(const char* module : {"gdi32.dll", "ole32.dll", "shell32.dll"})
        EXPECT_FALSE(imports.count(module)) << module;
    const std::set<std::string> cryptoLibrary{"GetProcessWindowStation", "GetUserObjectInformationW", "MessageBoxW"};
    if(imports.count("user32.dll")) {
        for(const std::string& function : imports.at("user32.dll"))
            EXPECT_TRUE(cryptoLibrary.count(function)) << "user32.dll " << function;
    }
}

// The window class and the shortcuts take the program's icon 1.
TEST(LauncherExecutable, CarriesIconOne)
{
    const std::string path = ZX_LAUNCHER_EXECUTABLE;
    // Widening char by char keeps the path right only while it is plain ASCII.
    const std::wstring wide(path.begin(), path.end());
    // Loaded as data, the program runs no code and needs none of its imports.
    HMODULE program =
        ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(program) << path;
    // An icon is looked up by its group; the single images have IDs of their own. EXPECT lets the
    // test go on to free the module.
    EXPECT_TRUE(::FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON));
    ::FreeLibrary(program);
}

} // namespace
