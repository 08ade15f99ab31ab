#pragma once

#include <launcher/platform/filehandle.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace launcher {

struct Engine;

// The SHA-256 digests of the files read during one operation, each kept with the identity of
// the file it came from (file id, size, modification time), so that an operation that checks
// the same files several times reads each of them once. A file that changed since its digest
// was taken has another identity and is read again.
class DigestCache
{
public:
    std::optional<std::string> find(const platform::FileStatus& status) const;
    void remember(const platform::FileStatus& status, std::string digest);

private:
    struct Entry
    {
        int64_t size = 0;
        int64_t modifiedNanos = 0;
        std::string digest;
    };
    // By device and inode.
    std::map<std::pair<uint64_t, uint64_t>, Entry> m_entries;
};

// Gives the engine a digest cache for the lifetime of the scope, unless one is already given
// (an operation that runs another keeps one cache for both).
class OperationDigests
{
public:
    explicit OperationDigests(Engine& engine);
    ~OperationDigests();
    OperationDigests(const OperationDigests&) = delete;
    OperationDigests& operator=(const OperationDigests&) = delete;

private:
    Engine& m_engine;
    DigestCache m_cache;
    bool m_owner = false;
};

} // namespace launcher
