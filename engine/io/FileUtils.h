#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Where files are found and written. Reads resolve relative names through the search paths (first hit
// wins) and take absolute names as they are; writes take absolute paths only. Missing, empty,
// unreadable or non-regular files read as empty. Safe from any thread (loader threads read files).
class FileUtils {
  public:
    static FileUtils* getInstance();
    // Back to the defaults: root from the environment, one search path, default writable path,
    // missing-file notices on.
    static void reset();

    // Reads bigger than this fail with a log line instead of exhausting memory.
    static constexpr int64_t MAX_READ_SIZE = int64_t(1) << 30;

    // The resources root, absolute, without trailing "/". Default: $QUARN_DATA_DIR when set, else
    // "<directory of the program>/../data", or "<directory of the program>/../share/quarn" when only that
    // exists (an installed program). Setting it makes the search paths [root + "/"].
    std::string getResourceRoot() const;
    void setResourceRoot(const std::string& directory);

    // Absolute directories, each ending with "/". Relative entries given to the setters are taken
    // from the resources root; a missing trailing "/" is added.
    std::vector<std::string> getSearchPaths() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);

    // The full path of an existing regular file, or "" when there is none (logged while notices are on).
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // Size in bytes of the file found for `filename`, -1 when there is none.
    int64_t getFileSize(const std::string& filename) const;

    // A file larger than maxSize (never more than MAX_READ_SIZE) is refused, with a log line,
    // before any of it is read: each reader passes what its kind of file can reasonably weigh.
    std::vector<uint8_t> getDataFromFile(const std::string& filename, int64_t maxSize = MAX_READ_SIZE) const;
    std::string getStringFromFile(const std::string& filename, int64_t maxSize = MAX_READ_SIZE) const;

    // Create or replace the file at an absolute path. A failed write may leave a partial file; use
    // writeDataDurably where the old content must survive a failure.
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    // Writes beside the target under a temporary name, flushes it to the disk, then renames it over
    // the target (and flushes the directory): the target holds either the old or the new content.
    // `mode` is the new file's permission bits (0600 for a secret).
    bool writeDataDurably(const std::vector<uint8_t>& data, const std::string& fullPath,
                          unsigned mode = 0644) const;
    bool writeStringDurably(const std::string& text, const std::string& fullPath, unsigned mode = 0644) const;
    // Flushes a written file (and its directory entry) to the disk.
    bool flushFile(const std::string& fullPath) const;

    // Renames, replacing an existing target; false when the source is missing or the rename fails.
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    // Removes a file (not a directory); false when it does not exist or cannot be removed.
    bool removeFile(const std::string& fullPath) const;
    // Creates the directory and its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& fullPath) const;

    // Absolute, ends with "/", and the directory exists once this returns (created when needed).
    // Default: defaultWritablePath("quarn").
    std::string getWritablePath() const;
    void setWritablePath(const std::string& directory);
    // $XDG_DATA_HOME/<app>/ when that variable holds an absolute path, else ~/.local/share/<app>/.
    static std::string defaultWritablePath(const std::string& appName);

    // While on, a failed lookup or read logs "FileUtils: file not found: <name>".
    void setNotifyMissingFile(bool notify);
    bool isNotifyMissingFile() const;

  private:
    FileUtils();
    void _setDefaults();
    std::string _find(const std::string& filename) const;
    std::string _resolveDirectory(const std::string& path) const;
    void _reportMissing(const std::string& filename) const;

    mutable std::mutex _mutex;
    std::string _root;
    std::vector<std::string> _searchPaths;
    mutable std::string _writablePath;
    mutable bool _writableReady = false;
    bool _notifyMissing = true;
};

} // namespace engine
