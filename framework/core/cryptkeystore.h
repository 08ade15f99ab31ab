#pragma once

#include <array>
#include <string>

#include <framework/stdext/types.h>

/// The user's secret key for the texts that scripts keep: 32 random bytes in a file of the
/// user's write directory, readable by the user alone (mode 0600), created on first use.
class CryptKeyStore
{
public:
    static constexpr std::size_t s_keySize = 32;
    using Key = std::array<uint8, s_keySize>;

    /// The name of the key file inside its directory.
    static constexpr const char* s_fileName = "crypt.key";

    /// Reads the key of the directory, creating the file when it does not exist yet.
    /// False with a reason in `error` when the directory is unusable or the file is damaged.
    static bool loadOrCreate(const std::string& directory, Key& key, std::string& error);

private:
    enum class ReadResult { Read, Missing, Failed };
    static ReadResult read(const std::string& path, Key& key, std::string& error);
    static bool create(const std::string& path, std::string& error);

    // Shared by both systems' read and create.
    static ReadResult takeKey(uint8* buffer, std::size_t bufferSize, std::size_t total, Key& key,
                              const std::string& path, std::string& error);
    static bool newKey(Key& key, std::string& error);
};
