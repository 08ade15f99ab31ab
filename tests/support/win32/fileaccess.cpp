#include <tests/support/fileaccess.h>

#include <windows.h>
#include <aclapi.h>

namespace test {

namespace {

// A well-known identity of one sub-authority: "owner rights", the local system.
bool isWellKnown(PSID sid, SID_IDENTIFIER_AUTHORITY authority, DWORD rid)
{
    PSID known = nullptr;
    if(!AllocateAndInitializeSid(&authority, 1, rid, 0, 0, 0, 0, 0, 0, 0, &known))
        return false;
    const bool same = EqualSid(sid, known);
    FreeSid(known);
    return same;
}

} // namespace

// Every entry that grants access names the owner, whether as "owner rights" or by the owner's
// own identity, or the local system (which the system itself gives every file it keeps the
// access list of by itself).
bool onlyOwnerMayOpen(const std::filesystem::path& file)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                             &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // No access list at all lets everybody in.
    bool ownerOnly = dacl != nullptr;
    for(DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if(!GetAce(dacl, i, &entry)) {
            ownerOnly = false;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if(header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        ownerOnly = (owner && EqualSid(sid, owner)) ||
                    isWellKnown(sid, SECURITY_CREATOR_SID_AUTHORITY, SECURITY_CREATOR_OWNER_RIGHTS_RID) ||
                    isWellKnown(sid, SECURITY_NT_AUTHORITY, SECURITY_LOCAL_SYSTEM_RID);
    }
    LocalFree(descriptor);
    return ownerOnly;
}

// The platform's own tests check the access list it hands over (Wine stores none).
std::optional<unsigned> modeBits(const std::filesystem::path&)
{
    return std::nullopt;
}

bool makeNamedPipe(const std::filesystem::path&)
{
    return false;
}

bool makeLocalSocket(const std::filesystem::path&)
{
    return false;
}

} // namespace test
