/*
 * Builds module description files as text and writes them into the temporary tree, returning the
 * virtual paths under which the mounted tree shows them.
 */
#include <tests/support/moduletree.h>

namespace test {

namespace {

// An empty list writes nothing, not even its key.
void writeList(std::ostringstream& out, const std::string& key, const std::vector<std::string>& items)
{
    if(items.empty())
        return;
    out << "  " << key << ":\n";
    for(const std::string& item : items)
        out << "    - " << item << "\n";
}

// A code block: every line indented under the key.
void writeCode(std::ostringstream& out, const std::string& key, const std::string& code)
{
    if(code.empty())
        return;
    // The "|" starts a YAML literal block, which keeps line breaks. std::getline swallows a final
    // newline, so code ending in one gains no extra blank line.
    out << "  " << key << ": |\n";
    std::istringstream lines(code);
    for(std::string line; std::getline(lines, line);)
        out << "    " << line << "\n";
}

} // namespace

std::string ModuleTree::descriptionText(const ModuleDescription& description)
{
    std::ostringstream out;
    out << "Module\n";
    if(!description.name.empty())
        out << "  name: " << description.name << "\n";
    // Values go out unquoted and unescaped, in the order given.
    for(const auto& [key, value] : description.keys)
        out << "  " << key << ": " << value << "\n";
    writeList(out, "dependencies", description.dependencies);
    writeList(out, "scripts", description.scripts);
    writeList(out, "load-later", description.loadLater);
    writeCode(out, "@onLoad", description.onLoad);
    writeCode(out, "@onUnload", description.onUnload);
    return out.str();
}

std::string ModuleTree::addModule(const std::string& folder, const ModuleDescription& description,
                                  const std::string& file) const
{
    // A separate file name lets the file be called something other than the module inside it.
    const std::string name = file.empty() ? description.name : file;
    return addFile(folder + "/" + name + ".qzmod", descriptionText(description));
}

// The path is relative to the tree's root and has no leading slash: "a/b.lua" becomes "/a/b.lua".
std::string ModuleTree::addFile(const std::string& relative, const std::string& content) const
{
    m_dir.write(relative, content);
    return "/" + relative;
}

} // namespace test
