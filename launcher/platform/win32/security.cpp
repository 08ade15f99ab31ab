/*
 * Builds, in the constructor, security attributes that grant the current user alone full access to
 * a new file or folder, while applyTo puts the same access list on a file that is already open.
 */
#include <launcher/platform/win32/internal.h>

#include <aclapi.h>

namespace launcher::platform {

// A step that fails returns before m_ready is set, which applyTo checks. The pieces point into one
// another, m_attributes to m_descriptor and that to m_acl, so the object must stay in place while
// they are in use.
PrivateSecurity::PrivateSecurity()
{
    HANDLE token = nullptr;
    if(!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return;
    // The first query is expected to fail; it only tells the size that the user's record needs.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    m_user.resize(size);
    bool known = size > 0 && ::GetTokenInformation(token, TokenUser, m_user.data(), size, &size);
    ::CloseHandle(token);
    if(!known)
        return;
    PSID user = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;
    // One entry: the user has every right, inherited by what a folder will hold.
    m_acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user));
    auto* acl = reinterpret_cast<ACL*>(m_acl.data());
    if(!::InitializeAcl(acl, static_cast<DWORD>(m_acl.size()), ACL_REVISION) ||
       !::AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, user))
        return;
    // Protected, so that nothing the parent folder grants to others flows in.
    if(!::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
       !::SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) ||
       !::SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return;
    m_attributes.nLength = sizeof m_attributes;
    m_attributes.lpSecurityDescriptor = &m_descriptor;
    m_attributes.bInheritHandle = FALSE;
    m_ready = true;
}

PrivateSecurity::~PrivateSecurity() = default;

// The handle must carry WRITE_DAC. Owner and group stay as they are, and entries inherited from
// the parent folder are dropped.
Status PrivateSecurity::applyTo(HANDLE handle, const std::string& name)
{
    if(!m_ready)
        return fail("chmod " + name + ": the user's access rights could not be made");
    DWORD code =
        ::SetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, reinterpret_cast<ACL*>(m_acl.data()), nullptr);
    if(code != ERROR_SUCCESS)
        return windowsError("chmod", name, code);
    return std::nullopt;
}

} // namespace launcher::platform
