/*
 * Keeps file digests by device and inode and ties them to an operation: the outermost
 * OperationDigests lends its cache to the engine, and nested ones use the cache already there.
 */
#include <launcher/core.h>
#include <launcher/digestcache.h>

namespace launcher {

std::optional<std::string> DigestCache::find(const platform::FileStatus& status) const
{
    auto it = m_entries.find({status.device, status.inode});
    // A changed size or time counts as a miss; remember then overwrites the old entry.
    if(it == m_entries.end() || it->second.size != status.size || it->second.modifiedNanos != status.modifiedNanos)
        return std::nullopt;
    return it->second.digest;
}

void DigestCache::remember(const platform::FileStatus& status, std::string digest)
{
    m_entries[{status.device, status.inode}] = Entry{status.size, status.modifiedNanos, std::move(digest)};
}

OperationDigests::OperationDigests(Engine& engine) : m_engine(engine)
{
    if(!m_engine.Digests) {
        m_engine.Digests = &m_cache;
        m_owner = true;
    }
}

OperationDigests::~OperationDigests()
{
    // Only the scope that set the pointer clears it, before its own m_cache is destroyed.
    if(m_owner)
        m_engine.Digests = nullptr;
}

} // namespace launcher
