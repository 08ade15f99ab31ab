/*
 * Keeps keyed settings in a markup document that load replaces, the accessors change in memory and
 * save writes back under the name load took. getNode is the one lookup: the other readers and
 * remove go through it, and it gives null once the document is gone. A failed parse sets a flag
 * that makes the next save copy the unreadable file aside before writing over it.
 */
#include <framework/core/config.h>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/stdext/format.h>

Config::Config() : m_document(QZMLDocument::create()) {}

Config::~Config() = default;

bool Config::load(const std::string& file)
{
    // Set before the checks, so that a later save can create a missing file under this name.
    m_fileName = file;
    m_unreadable = false;
    if(!g_resources.fileExists(file))
        return false;

    try {
        m_document = QZMLDocument::parse(file);
        return true;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to parse configuration file '%s': ", m_fileName) + e.what());
        m_unreadable = true;
        return false;
    }
}

bool Config::unload()
{
    if(!isLoaded())
        return false;
    m_document = nullptr;
    m_fileName.clear();
    return true;
}

bool Config::save()
{
    if(m_fileName.empty() || !m_document)
        return false;
    // One bad line must not cost the player every setting the file held.
    if(m_unreadable && !keepUnreadableFile())
        return false;
    return m_document->save(m_fileName);
}

bool Config::keepUnreadableFile()
{
    const std::string backup = m_fileName + ".bak";
    try {
        // When the file has gone since the failed load, there is nothing to keep and the save goes
        // on.
        if(g_resources.fileExists(m_fileName)) {
            if(!g_resources.writeFileContents(backup, g_resources.readFileContents(m_fileName)))
                return false;
            const std::string where = g_resources.getWriteDir() + (backup.front() == '/' ? "" : "/") + backup;
            g_logger.warning(
                stdext::format("Configuration file '%s' could not be loaded; it was kept as '%s'", m_fileName, where));
        }
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to keep configuration file '%s': %s", m_fileName, e.what()));
        return false;
    }
    // Cleared only after the copy succeeded: a failed copy is tried again at the next save, and
    // later saves leave the backup alone.
    m_unreadable = false;
    return true;
}

void Config::clear()
{
    if(m_document)
        m_document->clear();
}

bool Config::isLoaded() const
{
    return !m_fileName.empty() && m_document;
}

void Config::setValue(const std::string& key, const std::string& value)
{
    // An empty text is stored as no key at all, so exists then returns false.
    if(value.empty()) {
        remove(key);
        return;
    }
    if(m_document)
        m_document->addChild(QZMLNode::create(key, value));
}

std::string Config::getValue(const std::string& key) const
{
    if(QZMLNodePtr node = getNode(key))
        return node->value<std::string>();
    return std::string();
}

void Config::setList(const std::string& key, const std::vector<std::string>& list)
{
    // The old node goes first, or the new items would be combined with the old ones.
    remove(key);
    if(list.empty() || !m_document)
        return;

    QZMLNodePtr node = QZMLNode::create(key, true);
    for(const std::string& item : list)
        node->appendValue(item);
    m_document->addChild(node);
}

std::vector<std::string> Config::getList(const std::string& key) const
{
    std::vector<std::string> list;
    if(QZMLNodePtr node = getNode(key)) {
        for(const QZMLNodePtr& child : node->children())
            list.push_back(child->value<std::string>());
    }
    return list;
}

bool Config::exists(const std::string& key) const
{
    return getNode(key) != nullptr;
}

void Config::remove(const std::string& key)
{
    if(QZMLNodePtr node = getNode(key))
        m_document->removeChild(node);
}

void Config::setNode(const std::string& key, const QZMLNodePtr& node)
{
    // Runs for a null node too, so setting null just removes the key.
    remove(key);
    mergeNode(key, node);
}

void Config::mergeNode(const std::string& key, const QZMLNodePtr& node)
{
    if(!node || !m_document)
        return;
    // Renames the caller's own node, not a copy.
    node->setTag(key);
    node->setUnique(true);
    m_document->addChild(node);
}

QZMLNodePtr Config::getNode(const std::string& key) const
{
    if(!m_document)
        return nullptr;
    return m_document->get(key);
}
