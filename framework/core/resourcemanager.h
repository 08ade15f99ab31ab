#pragma once

#include <framework/core/filestream.h>
#include <framework/stdext/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The one door to the client's files: a virtual file system assembled from an ordered search
// path of directories and archives, plus one write directory where new files go.
//
// Virtual paths use "/" and begin at the root of the tree when they begin with "/"; relative
// ones are taken from the directory of the running script (resolvePath). Writes, new
// directories and deletions are relative to the write directory. Operating-system paths name
// what is mounted, the write directory and the results of the getters that say so.
class ResourceManager
{
public:
    // Answers a text the resource manager needs from a layer above it.
    using TextProvider = std::function<std::string()>;

    void init(const char* programPath);
    void terminate();

    // Mounts the first candidate directory that holds the file: the current directory, the
    // executable's directory, its parent, and "../share/<compact name>/" under it.
    bool findWorkDir(const std::string& existentFile);

    bool addSearchPath(const std::string& path, bool pushFront = false);
    bool removeSearchPath(const std::string& path);
    void searchAndAddPackages(const std::string& packagesDir, const std::string& packageExt);

    bool setWriteDir(const std::string& writeDir, bool create = false);
    bool setupUserWriteDir(const std::string& appWriteDirName);

    const std::string& getWorkDir() const { return m_workDir; }
    const std::string& getWriteDir() const { return m_writeDir; }
    std::vector<std::string> getSearchPaths() const;
    std::string getUserDir() const;
    std::string getBaseDir() const;

    std::string resolvePath(const std::string& path) const;

    bool fileExists(const std::string& fileName) const;
    bool directoryExists(const std::string& directoryName) const;
    bool deleteFile(const std::string& fileName);
    bool makeDir(const std::string& directory);
    std::string getRealDir(const std::string& path) const;
    std::string getRealPath(const std::string& path) const;
    // Last-write time in 100-nanosecond units since 1601-01-01; 0 when unknown.
    int64 getFileTime(const std::string& fileName) const;

    std::string readFileContents(const std::string& fileName) const;
    void readFileStream(const std::string& fileName, std::iostream& out) const;
    bool writeFileContents(const std::string& fileName, const std::string& data);
    // Replaces the file as a whole: the bytes go to a temporary file that is renamed into
    // place, so a failed write leaves the old file as it was.
    bool writeFileBytes(const std::string& fileName, const uint8* data, std::size_t size);
    bool writeFileFromStream(const std::string& fileName, std::iostream& in);

    FileStreamPtr openFile(const std::string& fileName) const;
    FileStreamPtr createFile(const std::string& fileName);
    FileStreamPtr appendFile(const std::string& fileName);

    // Names in a virtual directory, merged over the search path, each once, sorted.
    std::vector<std::string> listDirectoryFiles(const std::string& directoryPath) const;
    // Entries of an operating-system directory, in the system's order; nothing is mounted.
    std::vector<std::string> getDirectoryFiles(const std::string& path, bool filenameOnly, bool recursive) const;

    bool isFileType(const std::string& fileName, const std::string& type) const;
    std::string guessFilePath(const std::string& fileName, const std::string& type) const;

    // The virtual file system's last error text (read once: reading clears it).
    static std::string getLastError();

    // Hooks set by the layers above. The script directory (the Lua interface: directory of
    // the running script, empty when none runs) anchors relative paths; the compact name
    // (the application) names the shared-data candidate of findWorkDir. Both answer an empty
    // text until set.
    void setScriptDirectoryProvider(TextProvider provider) { m_scriptDirectory = std::move(provider); }
    void setCompactNameProvider(TextProvider provider) { m_compactName = std::move(provider); }

private:
    void restoreWriteDir();

    std::string m_workDir;
    std::string m_writeDir;
    std::deque<std::string> m_searchPaths;

    TextProvider m_scriptDirectory;
    TextProvider m_compactName;
};

extern ResourceManager g_resources;
