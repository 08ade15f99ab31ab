#pragma once

#include <string>
#include <vector>

#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmlnode.h>

class Config;
using ConfigPtr = stdext::shared_object_ptr<Config>;

/// A small key-value store kept in a markup file: every top-level node of the document is a
/// key, holding a text value, a list of texts or a whole subtree. Keys are written as unique
/// nodes, so writing a key again replaces it in place.
///
/// After unload the document is gone: reads then give empty results and writes do nothing.
class Config : public LuaObject
{
public:
    Config();
    ~Config() override;

    /// Takes the name whatever follows; false, keeping the old document, when the file is
    /// missing or does not parse (the parse error is logged).
    bool load(const std::string& file);
    bool unload();
    /// A file that failed to parse is first kept as "<name>.bak" (replacing an older one);
    /// when that fails nothing is written.
    bool save();
    void clear();
    bool isLoaded() const;

    void setValue(const std::string& key, const std::string& value);
    std::string getValue(const std::string& key) const;
    void setList(const std::string& key, const std::vector<std::string>& list);
    std::vector<std::string> getList(const std::string& key) const;
    bool exists(const std::string& key) const;
    void remove(const std::string& key);

    /// Replaces the key's content with the node, which moves to the end of the document.
    void setNode(const std::string& key, const QZMLNodePtr& node);
    /// Puts the node in the key's place; when both have children they are combined.
    void mergeNode(const std::string& key, const QZMLNodePtr& node);
    /// The key's node, shared with the document; null when missing.
    QZMLNodePtr getNode(const std::string& key) const;

    const std::string& getFileName() const { return m_fileName; }

private:
    bool keepUnreadableFile();

    std::string m_fileName;
    QZMLDocumentPtr m_document;
    // The file under m_fileName failed to parse and has not been kept aside yet.
    bool m_unreadable = false;
};
