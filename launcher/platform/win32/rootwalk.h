#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>

#include <string>
#include <vector>

#include <windows.h>

namespace launcher::platform {

// How one element is opened relative to its folder: the system's access, disposition (FILE_OPEN,
// FILE_CREATE) and options. No reparse point is ever followed.
struct Opening
{
    ACCESS_MASK access = 0;
    ULONG disposition = FILE_OPEN;
    ULONG options = 0;
    // For a new entry: who may open it; null gives the folder's inherited rights.
    PSECURITY_DESCRIPTOR security = nullptr;
};

// Opens the system's entry at name (the final system code in code) relative to the folder's
// handle; an empty name opens the folder itself anew.
HANDLE openRelative(HANDLE folder, const std::wstring& name, const Opening& opening, DWORD& code);
// Deletes the entry when its last handle closes; false when the system refuses.
bool markForDeletion(HANDLE handle);

// The way to a name beneath the installation root, walked one element at a time, each opened
// relative to the folder handle before it and without following a reparse point. Every handle is
// judged by what it is, not by the name asked for: a reparse point on the way, or a handle whose
// place lies outside the root (a folder moved out while it was walked), is refused before
// anything in it is read, written or deleted. A reparse point as the last element is opened
// itself, and its status says so.
class RootWalk
{
public:
    // Walks to the folder that holds the last element of name.
    static Expected<RootWalk> toParent(HANDLE root, const std::string& rootPath, const std::string& name,
                                       const std::string& operation);
    // Walks through every element of name as a folder; "." stays at the root.
    static Expected<RootWalk> toFolder(HANDLE root, const std::string& rootPath, const std::string& name,
                                       const std::string& operation);

    // The folder reached.
    HANDLE folder() const;
    // The last element, which toParent does not open.
    const std::wstring& base() const { return m_base; }

    // Opens the last element in the folder and judges its handle. An entry that this open created
    // but that turns out to lie outside the root is deleted again.
    Expected<FileHandle> open(Opening opening) const;
    // The path of the entry reached, in the launcher's inside form, for the test hook's marks.
    std::string entryPath() const;
    // Refuses a handle whose path on its volume is not beneath the root, or does not lead back to
    // it when walked again from the root.
    Status judgePlace(HANDLE handle) const;
    // A failure of the system's, told about the name asked for.
    Error failure(DWORD code) const;
    // A name or handle that leads out of the root.
    Error escapes() const;

private:
    RootWalk(HANDLE root, const std::string& rootPath, const std::string& name, const std::string& operation);

    static Expected<RootWalk> prepare(HANDLE root, const std::string& rootPath, const std::string& name,
                                      const std::string& operation);
    Status walk();

    HANDLE m_root;
    std::string m_name;
    std::string m_operation;
    std::string m_path;
    std::wstring m_rootPlace;
    std::vector<std::wstring> m_elements;
    std::vector<std::string> m_texts;
    FileHandle m_folder;
    std::wstring m_base;
    std::string m_baseText;
};

} // namespace launcher::platform
