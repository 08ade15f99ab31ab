/*
 * Puts PhysFS behind one class: folders and archives are mounted into a single tree, read through
 * resolved virtual paths and written through one write directory. init must run before the other
 * calls that reach PhysFS, and the mounts decide which copy of a file a read finds. m_searchPaths
 * records what addSearchPath mounted, front first, and m_writeDir the last accepted write
 * directory, so that a refused change can be undone. Reading and opening report failure by
 * exception, while mounting and whole-file writing answer false.
 */
#include <framework/core/resourcemanager.h>

#include <framework/core/logger.h>
#include <framework/core/oscalls.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/path.h>
#include <framework/stdext/string.h>

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <memory>


namespace {

// A path that is not in the tree makes PHYSFS_stat fail, so info is looked at only after it has
// been filled.
bool isVirtualDirectory(const std::string& path)
{
    PHYSFS_Stat info;
    return PHYSFS_stat(path.c_str(), &info) && info.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

// Walks depth first. With recursive set, a folder is replaced by its contents and does not appear
// itself; without it, a folder is listed like a file. The iterator throws when a folder cannot be
// read, and getDirectoryFiles turns that into the program's own exception.
void collectDirectoryFiles(const std::filesystem::path& dir, bool filenameOnly, bool recursive,
                           std::vector<std::string>& out)
{
    for(const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::error_code ec;
        // The error code keeps this test from throwing: an entry that cannot be examined counts as
        // no directory and is listed as a file.
        if(recursive && std::filesystem::is_directory(entry.path(), ec))
            collectDirectoryFiles(entry.path(), filenameOnly, recursive, out);
        else if(filenameOnly)
            out.push_back(stdext::path_to_utf8(entry.path().filename()));
        else
            out.push_back(stdext::path_to_generic_utf8(entry.path()));
    }
}

// Closes a file of the virtual file system when the reader is done with it.
struct FileCloser
{
    void operator()(PHYSFS_File* file) const { PHYSFS_close(file); }
};
using FileHandle = std::unique_ptr<PHYSFS_File, FileCloser>;

} // namespace

std::string ResourceManager::getLastError()
{
    const char* text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return text ? text : "unknown error";
}

// PhysFS ignores symbolic links until told otherwise, so without the second call linked files and
// folders would be missing from the tree.
void ResourceManager::init(const char* programPath)
{
    PHYSFS_init(programPath);
    PHYSFS_permitSymbolicLinks(1);
}

void ResourceManager::terminate()
{
    PHYSFS_deinit();
}

// Tries one candidate at a time, mounted in front of the tree. With a base directory
// "/opt/app/bin/" and the compact name "app", the last one is "/opt/app/bin/../share/app/". The
// winner stays mounted and is kept in m_workDir, but it does not enter m_searchPaths, so
// getSearchPaths does not report it.
bool ResourceManager::findWorkDir(const std::string& existentFile)
{
    const std::string baseDir = getBaseDir();
    const std::string compactName = m_compactName ? m_compactName() : std::string();
    const std::string candidates[] = {
        oscalls::currentDir(),
        baseDir,
        baseDir + "../",
        baseDir + "../share/" + compactName + "/",
    };
    for(const std::string& dir : candidates) {
        if(!PHYSFS_mount(dir.c_str(), nullptr, 0))
            continue;
        // The question goes to the whole tree, not just to this candidate, so the answer tells the
        // candidates apart only while no other mount supplies the file.
        if(PHYSFS_exists(existentFile.c_str())) {
            g_logger.debug(stdext::format("Found work dir at '%s'", dir));
            m_workDir = dir;
            return true;
        }
        // A candidate without the file must leave the tree again, or its files would mix with
        // those of the directory chosen later.
        PHYSFS_unmount(dir.c_str());
    }
    return false;
}

// Mounts a folder or archive and records it at the matching end of m_searchPaths, so that the
// record has the same order as the search. A path that cannot be mounted by itself is tried below
// each recorded path in turn.
bool ResourceManager::addSearchPath(const std::string& path, bool pushFront)
{
    const int append = pushFront ? 0 : 1;
    std::string mounted = path;
    if(!PHYSFS_mount(path.c_str(), nullptr, append)) {
        // A relative folder may lie under one of the recorded search paths.
        const auto found = std::find_if(m_searchPaths.begin(), m_searchPaths.end(), [&](const std::string& searchPath) {
            // The test itself does the mounting, and find_if stops at the first success, so at
            // most one folder is added. The two texts are joined without a separator: "data/" and
            // "mods" give "data/mods".
            return PHYSFS_mount((searchPath + path).c_str(), nullptr, append) != 0;
        });
        if(found == m_searchPaths.end())
            return false;
        // Records the joined path, since PhysFS knows the mount by that name and removeSearchPath
        // needs the same text.
        mounted = *found + path;
    }
    if(pushFront)
        m_searchPaths.push_front(mounted);
    else
        m_searchPaths.push_back(mounted);
    return true;
}

// The path must be spelled as it was when mounted. PhysFS refuses to unmount an element that still
// has open files, and the record then stays as it is. A mount made by findWorkDir can be removed
// here too, though it has no entry to erase.
bool ResourceManager::removeSearchPath(const std::string& path)
{
    if(!PHYSFS_unmount(path.c_str()))
        return false;
    const auto it = std::find(m_searchPaths.begin(), m_searchPaths.end(), path);
    if(it != m_searchPaths.end())
        m_searchPaths.erase(it);
    return true;
}

// Mounts the packages of one virtual directory by their operating-system paths. For "/packs"
// supplied by "/opt/app", inside becomes "packs/" and folder "/opt/app/packs/"; for the root,
// inside stays empty and no second slash is added.
void ResourceManager::searchAndAddPackages(const std::string& packagesDir, const std::string& packageExt)
{
    // The operating-system folder that holds the packages: the search-path element that
    // supplies the virtual directory, then the directory's path inside that element.
    std::string inside = resolvePath(packagesDir).substr(1);
    if(!inside.empty())
        inside += "/";
    const std::string folder = getRealDir(packagesDir) + "/" + inside;

    // The names are collected before the first mount, because each mounted package may change what
    // the directory shows. With "a.zip" and "b.zip", b is mounted first and a then goes in front
    // of it, so a file held by both comes from a.
    const std::vector<std::string> files = listDirectoryFiles(packagesDir);
    // Walking backwards while prepending leaves the packages in sorted order at the front.
    for(auto it = files.rbegin(); it != files.rend(); ++it) {
        if(!stdext::ends_with(*it, packageExt))
            continue;
        const std::string package = folder + *it;
        // A package that cannot be mounted is logged and skipped; the others are still added.
        if(!addSearchPath(package, true))
            g_logger.error(stdext::format("Unable to read package '%s': %s", package, getLastError()));
    }
}

// Makes the directory the target of writes and also mounts it at the end of the search path, so
// that written files can be read back. Other mounts come before it when both hold the same name.
// The second argument has no effect.
bool ResourceManager::setWriteDir(const std::string& writeDir, bool)
{
    if(!PHYSFS_setWriteDir(writeDir.c_str())) {
        // The text is taken before restoreWriteDir, whose own PhysFS call could replace the error.
        const std::string reason = getLastError();
        restoreWriteDir();
        g_logger.error(stdext::format("Unable to set write directory '%s': %s", writeDir, reason));
        return false;
    }
    // The old directory leaves the search path only after the new one was accepted, so a refusal
    // leaves reading unchanged.
    if(!m_writeDir.empty())
        removeSearchPath(m_writeDir);
    m_writeDir = writeDir;
    // A failed mount is only logged: writing already works by now, and that is what the result
    // reports.
    if(!addSearchPath(writeDir, false))
        g_logger.error(stdext::format("Unable to add write '%s' directory to search path", writeDir));
    return true;
}

// An existing directory is accepted at once. Otherwise the user directory becomes the write
// directory for a moment, because PHYSFS_mkdir can create folders only below the current one.
// setWriteDir then makes the final switch and does the recording.
bool ResourceManager::setupUserWriteDir(const std::string& appWriteDirName)
{
    const std::string userDir = getUserDir();
    const std::string writeDir = userDir + appWriteDirName;
    if(PHYSFS_setWriteDir(writeDir.c_str()) ||
       (PHYSFS_setWriteDir(userDir.c_str()) && PHYSFS_mkdir(appWriteDirName.c_str())))
        return setWriteDir(writeDir);

    const std::string reason = getLastError();
    restoreWriteDir();
    g_logger.error(stdext::format("Unable to create write directory '%s': %s", writeDir, reason));
    return false;
}

void ResourceManager::restoreWriteDir()
{
    // A refused write directory leaves the file system without one, and a half-done set-up
    // may leave the user directory itself: go back to the one recorded.
    PHYSFS_setWriteDir(m_writeDir.empty() ? nullptr : m_writeDir.c_str());
}

std::vector<std::string> ResourceManager::getSearchPaths() const
{
    return std::vector<std::string>(m_searchPaths.begin(), m_searchPaths.end());
}

std::string ResourceManager::getUserDir() const
{
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // The user's home directory; the newer per-application folder call is not what is wanted.
    const char* dir = PHYSFS_getUserDir();
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    // PhysFS answers null before init, and a std::string must not be built from null.
    if(!dir)
        stdext::throw_exception("unable to get the user directory: the file system is not initialised");
    return dir;
}

std::string ResourceManager::getBaseDir() const
{
    // PhysFS ends this path with a separator, which findWorkDir relies on when it appends "../".
    const char* dir = PHYSFS_getBaseDir();
    if(!dir)
        stdext::throw_exception("unable to get the base directory: the file system is not initialised");
    return dir;
}

// Turns a path into one that starts at the root. With the script directory "/modules/game",
// "a.lua" first becomes "//modules/game/a.lua" and then "/modules/game/a.lua"; with no provider
// set it becomes "/a.lua". A path that already begins with "/" only has its double slashes
// reduced.
std::string ResourceManager::resolvePath(const std::string& path) const
{
    std::string resolved;
    if(!stdext::starts_with(path, "/")) {
        // Built from single characters: GCC 12 warns falsely (-Wrestrict) where a short literal
        // is copied into a string here.
        resolved.push_back('/');
        if(m_scriptDirectory)
            resolved += m_scriptDirectory();
        resolved.push_back('/');
    }
    resolved += path;
    stdext::replace_all(resolved, "//", "/");
    return resolved;
}

bool ResourceManager::fileExists(const std::string& fileName) const
{
    const std::string path = resolvePath(fileName);
    // PHYSFS_exists also says yes to directories, hence the second test.
    return PHYSFS_exists(path.c_str()) && !isVirtualDirectory(path);
}

bool ResourceManager::directoryExists(const std::string& directoryName) const
{
    return isVirtualDirectory(resolvePath(directoryName));
}

bool ResourceManager::deleteFile(const std::string& fileName)
{
    return PHYSFS_delete(resolvePath(fileName).c_str()) != 0;
}

// The path is passed on unresolved, so it counts from the write directory even while a script
// runs, unlike the one given to deleteFile.
bool ResourceManager::makeDir(const std::string& directory)
{
    return PHYSFS_mkdir(directory.c_str()) != 0;
}

// Answers the mounted folder or archive that supplies the path, not the path itself; the result is
// empty when no mount has it.
std::string ResourceManager::getRealDir(const std::string& path) const
{
    const char* dir = PHYSFS_getRealDir(resolvePath(path).c_str());
    return dir ? dir : std::string();
}

std::string ResourceManager::getRealPath(const std::string& path) const
{
    return getRealDir(path) + "/" + path;
}

int64 ResourceManager::getFileTime(const std::string& fileName) const
{
    return oscalls::fileModificationTime(getRealPath(fileName));
}

// Reads the whole file or throws; the handle closes the file on both ways out.
std::string ResourceManager::readFileContents(const std::string& fileName) const
{
    const std::string path = resolvePath(fileName);
    FileHandle file(PHYSFS_openRead(path.c_str()));
    if(!file)
        stdext::throw_exception(stdext::format("unable to open file '%s': %s", path, getLastError()));

    // An unknown length or a short read must not pass for content.
    const PHYSFS_sint64 length = PHYSFS_fileLength(file.get());
    if(length < 0)
        stdext::throw_exception(stdext::format("unable to read file '%s': %s", path, "unknown length"));
    std::string content(static_cast<std::size_t>(length), '\0');
    const PHYSFS_sint64 got = PHYSFS_readBytes(file.get(), content.data(), static_cast<PHYSFS_uint64>(length));
    if(got != length) {
        // A negative count means PhysFS has an error text; a short one has none, so the counts are
        // given instead, as in "100 of 120 bytes read".
        const std::string reason = got < 0 ? getLastError() : stdext::format("%lld of %lld bytes read", got, length);
        stdext::throw_exception(stdext::format("unable to read file '%s': %s", path, reason));
    }
    return content;
}

void ResourceManager::readFileStream(const std::string& fileName, std::iostream& out) const
{
    const std::string content = readFileContents(fileName);
    if(content.empty()) {
        // An empty file writes nothing and leaves the stream at end of file, so the next read
        // fails at once.
        out.clear(std::ios::eofbit);
        return;
    }
    // Old error flags must go first, since a stream in a failed state ignores writes. The read
    // position then returns to the start for the caller.
    out.clear(std::ios::goodbit);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.seekg(0, std::ios::beg);
}

bool ResourceManager::writeFileContents(const std::string& fileName, const std::string& data)
{
    return writeFileBytes(fileName, reinterpret_cast<const uint8*>(data.data()), data.size());
}

// Runs in three steps: write the temporary file, close it, rename it. An empty reason means that
// all has gone well so far. The name is not resolved and counts from the write directory.
bool ResourceManager::writeFileBytes(const std::string& fileName, const uint8* data, std::size_t size)
{
    // Beside the file, so that the rename stays inside one directory; the process id keeps
    // it apart from any file of the caller's.
    const std::string temporary = stdext::format("%s.%d.tmp", fileName, oscalls::processId());
    PHYSFS_File* file = PHYSFS_openWrite(temporary.c_str());
    if(!file) {
        g_logger.error(getLastError());
        return false;
    }
    std::string reason;
    const PHYSFS_sint64 written = PHYSFS_writeBytes(file, data, size);
    if(written != static_cast<PHYSFS_sint64>(size))
        reason = written < 0
                     ? getLastError()
                     : stdext::format("%lld of %llu bytes written", written, static_cast<unsigned long long>(size));
    // Closing flushes: a failure here means the bytes did not all reach the file.
    if(!PHYSFS_close(file) && reason.empty())
        reason = getLastError();

    if(reason.empty()) {
        // The virtual file system accepted both names, so they are plain paths below the
        // write directory and the temporary file can replace the old one in one step.
        const char* dir = PHYSFS_getWriteDir();
        const std::string writeDir = dir ? dir : "";
        // The standard library's rename replaces an existing file on every system.
        std::error_code error;
        std::filesystem::rename(stdext::utf8_to_path(writeDir + "/" + temporary),
                                stdext::utf8_to_path(writeDir + "/" + fileName), error);
        if(!error)
            return true;
        reason = error.message();
    }
    // Reached when writing, closing or renaming failed; the temporary file is removed so that
    // failed attempts do not pile up.
    PHYSFS_delete(temporary.c_str());
    g_logger.error(stdext::format("unable to write file '%s': %s", fileName, reason));
    return false;
}

// Writes the stream from its beginning, wherever its read position stands, and puts that position
// back afterwards. The size comes from seeking to the end.
bool ResourceManager::writeFileFromStream(const std::string& fileName, std::iostream& in)
{
    const std::streampos remembered = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg answers -1 on a failed stream, which must not be used as a buffer size.
    if(size < 0) {
        g_logger.error(stdext::format("unable to write file '%s': the stream cannot be read", fileName));
        return false;
    }
    std::string buffer(static_cast<std::size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    in.read(buffer.data(), size);
    const bool result = writeFileContents(fileName, buffer);
    in.seekg(remembered);
    return result;
}

FileStreamPtr ResourceManager::openFile(const std::string& fileName) const
{
    const std::string path = resolvePath(fileName);
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if(!file)
        stdext::throw_exception(stdext::format("unable to open file '%s': %s", path, getLastError()));
    return FileStreamPtr(new FileStream(path, file, false));
}

// Starts the file empty, dropping the content it had; appendFile keeps the content and writes
// after it. Both take the name from the write directory without resolving it.
FileStreamPtr ResourceManager::createFile(const std::string& fileName)
{
    PHYSFS_File* file = PHYSFS_openWrite(fileName.c_str());
    if(!file)
        stdext::throw_exception(stdext::format("failed to create file '%s': %s", fileName, getLastError()));
    return FileStreamPtr(new FileStream(fileName, file, true));
}

FileStreamPtr ResourceManager::appendFile(const std::string& fileName)
{
    PHYSFS_File* file = PHYSFS_openAppend(fileName.c_str());
    if(!file)
        stdext::throw_exception(stdext::format("failed to append file '%s': %s", fileName, getLastError()));
    return FileStreamPtr(new FileStream(fileName, file, true));
}

std::vector<std::string> ResourceManager::listDirectoryFiles(const std::string& directoryPath) const
{
    std::vector<std::string> files;
    char** list = PHYSFS_enumerateFiles(resolvePath(directoryPath).c_str());
    if(!list)
        return files;
    for(char** name = list; *name; ++name)
        files.emplace_back(*name);
    PHYSFS_freeList(list);
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    // searchAndAddPackages also depends on this order.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// Takes an operating-system path, so resolvePath is not applied. A missing directory gives an
// empty list, while one that exists but cannot be read throws.
std::vector<std::string> ResourceManager::getDirectoryFiles(const std::string& path, bool filenameOnly,
                                                            bool recursive) const
{
    std::vector<std::string> files;
    std::error_code ec;
    const std::filesystem::path dir = stdext::utf8_to_path(path);
    if(!std::filesystem::exists(dir, ec))
        return files;
    try {
        collectDirectoryFiles(dir, filenameOnly, recursive, files);
    } catch(const std::filesystem::filesystem_error& e) {
        stdext::throw_exception(stdext::format("unable to list directory '%s': %s", path, e.code().message()));
    }
    return files;
}

bool ResourceManager::isFileType(const std::string& fileName, const std::string& type) const
{
    // The dot is part of the comparison: "a.lua" is of type "lua", "alua" is not.
    return stdext::ends_with(fileName, "." + type);
}

// Adds the extension only where it is missing: "a" with "lua" gives "a.lua", and "a.lua" stays as
// it is.
std::string ResourceManager::guessFilePath(const std::string& fileName, const std::string& type) const
{
    if(isFileType(fileName, type))
        return fileName;
    return fileName + "." + type;
}
