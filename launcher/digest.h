#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace launcher {

// SHA-256 of bytes, as 64 lowercase hexadecimal characters.
std::string hash(std::string_view bytes);

// SHA-256 over bytes given piece by piece.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const char* data, size_t size);
    // The lowercase hexadecimal digest; call once.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace launcher
