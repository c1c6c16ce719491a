/*
 * Finds, reads and writes files for the rest of the program through one shared FileUtils object.
 * Lookups go through _find, which tries the search paths in order, and the path it yields is
 * passed to readWhole, which enforces the size limit. Writes skip the lookup and go to writeBytes,
 * which overwrites in place, or to writeBytesDurably, which replaces the target by renaming a
 * finished temporary file. The root, search paths, writable path and notice flag share _mutex; it
 * is not recursive, so private helpers differ in whether their caller must hold it.
 */
#include "engine/io/FileUtils.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace engine {

namespace {

// An empty path becomes "/", the root directory.
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The size check keeps the last character, so "/" stays "/" while "/a//" becomes "/a".
std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Works on the text alone: "/a/b/../c" becomes "/a/c" without asking the disk, so symbolic links
// are not followed and the path need not exist.
std::string normalized(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// If the current directory cannot be read, for instance because it was deleted, the path is taken
// from "/" so that the result is still absolute.
std::string absoluteFromCwd(const std::string& path) {
    if (FileUtils::isAbsolutePath(path)) return normalized(path);
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return normalized((ec ? fs::path("/") : cwd) / path);
}

// stat follows symbolic links, so a link to a regular file counts as one. On failure *size keeps
// its old value.
bool isRegularFile(const std::string& path, int64_t* size = nullptr) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (size) *size = static_cast<int64_t>(info.st_size);
    return true;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can be opened as a
// directory in each case.
std::string parentOf(const std::string& fullPath) {
    size_t slash = fullPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : fullPath.substr(0, slash);
}

// One write may accept fewer bytes than asked, so the loop moves on by what was taken and tries
// again. On failure errno is left for the caller to report.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A rename or a new file is an entry in its directory, and flushing the file alone does not
// promise that this entry survives a crash.
bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeBytes(const void* data, size_t size, const std::string& fullPath) {
    if (!FileUtils::isAbsolutePath(fullPath)) {
        log("FileUtils: refusing to write to a relative path: %s", fullPath.c_str());
        return false;
    }
    // O_TRUNC empties an existing file before the first new byte is written, so the old content is
    // gone even if the write then fails.
    int fd = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, data, size);
    // Saved at once, because close may change errno. A close error is taken over only when the
    // writes went well, so the log names the first failure.
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    if (!ok) log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(failure));
    return ok;
}

// The order is what protects the old content: fill the temporary file, flush it, close it, then
// rename. Until the rename succeeds the target is untouched.
bool writeBytesDurably(const void* data, size_t size, const std::string& fullPath, unsigned mode) {
    if (!FileUtils::isAbsolutePath(fullPath) || fullPath.back() == '/') {
        log("FileUtils: refusing to write to %s", fullPath.c_str());
        return false;
    }
    // The temporary file sits in the target's own directory, since rename cannot move a file
    // between file systems.
    std::string temp = fullPath + ".tmp-XXXXXX";
    // mkostemp replaces the X's inside temp itself, so from here on temp holds the real name that
    // rename and unlink need.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    // mkostemp creates the file with mode 0600, so the wanted bits are set explicitly; fchmod is
    // not narrowed by the umask. The fsync must come before the rename, or a crash could leave the
    // new name on data that had not reached the disk.
    bool ok =
        ::fchmod(fd, static_cast<mode_t>(mode & 0777)) == 0 && writeAll(fd, data, size) && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), fullPath.c_str()) != 0) {
        failure = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(failure));
        return false;
    }
    // The new content is already in place under its final name, so the outcome of this flush does
    // not change the result.
    syncDirectory(parentOf(fullPath));
    return true;
}

// Reads into a local buffer and swaps it into out at the end, so a failed read leaves out as it
// was. Bytes may be a string or a byte vector: it needs resize, data, size and swap.
template <typename Bytes> bool readWhole(const std::string& fullPath, Bytes& out, int64_t maxSize) {
    // Non-blocking open: a FIFO swapped in after the lookup must not hang the reader.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        log("FileUtils: cannot open %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info {};
    // Checks the opened descriptor and not the name, so the answer holds for the very file that is
    // read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (info.st_size > maxSize) {
        log("FileUtils: %s is too large to read (%lld bytes, at most %lld)", fullPath.c_str(),
            static_cast<long long>(info.st_size), static_cast<long long>(maxSize));
        ::close(fd);
        return false;
    }
    Bytes data;
    data.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    bool ok = true;
    // Read to the end rather than trusting the size: the file may grow while we read.
    for (;;) {
        // A full buffer does not prove the end of the file. A 100-byte file fills its 100 bytes,
        // the buffer grows to 65636 (given a limit that high), the next read returns 0 and the
        // tail is cut back to 100.
        if (filled == data.size()) {
            if (static_cast<int64_t>(data.size()) >= maxSize) {
                // At the limit: only a byte more makes the file too large.
                char probe = 0;
                ssize_t more = 0;
                do {
                    more = ::read(fd, &probe, 1);
                } while (more < 0 && errno == EINTR);
                // With a limit of 100, a file of exactly 100 bytes ends here and is accepted.
                if (more == 0) break;
                if (more < 0)
                    log("FileUtils: cannot read %s: %s", fullPath.c_str(), std::strerror(errno));
                else
                    log("FileUtils: %s is too large to read", fullPath.c_str());
                ok = false;
                break;
            }
            // Grows by 64 KiB at a time but not past maxSize, so the buffer stays within the
            // limit.
            data.resize(static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(data.size()) + 64 * 1024, maxSize)));
        }
        ssize_t n = ::read(fd, reinterpret_cast<char*>(data.data()) + filled, data.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            log("FileUtils: cannot read %s: %s", fullPath.c_str(), std::strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) return false;
    // Drops the unused tail, which is there after growing or when the file shrank during the read.
    data.resize(filled);
    out.swap(data);
    return true;
}

std::string defaultRoot() {
    const char* env = std::getenv("QUARN_DATA_DIR");
    if (env && *env) return withoutSlash(absoluteFromCwd(env));
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A build tree keeps the data in bin/../data; an installed program in bin/../share/quarn.
        const fs::path built = exe.parent_path() / ".." / "data";
        const fs::path installed = exe.parent_path() / ".." / "share" / "quarn";
        // The build tree wins when both directories exist, and also when neither does; the root
        // may therefore name a directory that is not there.
        const bool useInstalled = !fs::is_directory(built, ec) && fs::is_directory(installed, ec);
        return withoutSlash(normalized((useInstalled ? installed : built).string()));
    }
    // Reached when the program's own path cannot be read from /proc; the data is then expected
    // below the current directory.
    return withoutSlash(absoluteFromCwd("data"));
}

} // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::reset() {
    FileUtils* self = getInstance();
    std::lock_guard lock(self->_mutex);
    self->_setDefaults();
}

FileUtils::FileUtils() {
    _setDefaults();
}

// Callers other than the constructor must hold _mutex. The environment is read again here, so a
// reset picks up a changed variable.
void FileUtils::_setDefaults() {
    _root = defaultRoot();
    _searchPaths = {withSlash(_root)};
    // Empty means not chosen yet: getWritablePath works out the default on its next call.
    _writablePath.clear();
    _writableReady = false;
    _notifyMissing = true;
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard lock(_mutex);
    return _root;
}

// An empty name means the current directory. Search paths set or added earlier are dropped, so the
// root has to be set before them.
void FileUtils::setResourceRoot(const std::string& directory) {
    std::lock_guard lock(_mutex);
    _root = withoutSlash(absoluteFromCwd(directory.empty() ? "." : directory));
    _searchPaths = {withSlash(_root)};
}

// Reads _root without locking, so the caller must hold _mutex; locking here would deadlock the
// setters. With root "/r", "img" becomes "/r/img/".
std::string FileUtils::_resolveDirectory(const std::string& path) const {
    if (isAbsolutePath(path)) return withSlash(normalized(path));
    return withSlash(normalized(_root + "/" + path));
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(_mutex);
    return _searchPaths;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(_mutex);
    _searchPaths.clear();
    for (const std::string& path : paths)
        _searchPaths.push_back(_resolveDirectory(path));
}

// Duplicates are kept. An entry put in front is tried before the existing ones and can hide files
// of the same name in them.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard lock(_mutex);
    std::string resolved = _resolveDirectory(path);
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), resolved);
    } else {
        _searchPaths.push_back(resolved);
    }
}

// Must be called without _mutex held, because getSearchPaths locks it. With paths "/a/" and "/b/",
// "x.png" is tried as "/a/x.png" and then "/b/x.png". Directories and other non-regular files are
// passed over.
std::string FileUtils::_find(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : std::string();
    // Iterates over a copy, so the disk is queried without the lock and another thread may change
    // the list meanwhile.
    for (const std::string& dir : getSearchPaths()) {
        std::string candidate = dir + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

void FileUtils::_reportMissing(const std::string& filename) const {
    if (isNotifyMissingFile()) log("FileUtils: file not found: %s", filename.c_str());
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::string path = _find(filename);
    if (path.empty()) _reportMissing(filename);
    return path;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !_find(filename).empty();
}

// Relative names are taken from the resources root alone; the search paths play no part.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full;
    {
        std::lock_guard lock(_mutex);
        full = isAbsolutePath(path) ? path : _root + "/" + path;
    }
    struct stat info {};
    return ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t FileUtils::getFileSize(const std::string& filename) const {
    std::string path = _find(filename);
    int64_t size = -1;
    // The file can vanish between the lookup and this second stat, which then also gives -1.
    if (path.empty() || !isRegularFile(path, &size)) return -1;
    return size;
}

// An empty result stands for a missing file, a failed read and an empty file alike; callers that
// must tell them apart need isFileExist or getFileSize. A maxSize above MAX_READ_SIZE is lowered
// to it.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, int64_t maxSize) const {
    std::string path = _find(filename);
    if (path.empty()) {
        _reportMissing(filename);
        return {};
    }
    std::vector<uint8_t> data;
    if (!readWhole(path, data, std::min(maxSize, MAX_READ_SIZE))) return {};
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename, int64_t maxSize) const {
    std::string path = _find(filename);
    if (path.empty()) {
        _reportMissing(filename);
        return {};
    }
    std::string text;
    if (!readWhole(path, text, std::min(maxSize, MAX_READ_SIZE))) return {};
    return text;
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    return writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeBytes(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataDurably(const std::vector<uint8_t>& data, const std::string& fullPath,
                                 unsigned mode) const {
    return writeBytesDurably(data.data(), data.size(), fullPath, mode);
}

bool FileUtils::writeStringDurably(const std::string& text, const std::string& fullPath,
                                   unsigned mode) const {
    return writeBytesDurably(text.data(), text.size(), fullPath, mode);
}

// A read-only descriptor is enough for fsync to flush what was written earlier through another
// one.
bool FileUtils::flushFile(const std::string& fullPath) const {
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    // The directory flush stands first so that it still runs when the file's own flush failed.
    return syncDirectory(parentOf(fullPath)) && ok;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    if (::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0) return true;
    // ENOENT is not logged: it means the source, or a directory on either path, does not exist.
    if (errno != ENOENT)
        log("FileUtils: cannot rename %s to %s: %s", oldFullPath.c_str(), newFullPath.c_str(),
            std::strerror(errno));
    return false;
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    if (::unlink(fullPath.c_str()) == 0) return true;
    if (errno != ENOENT) log("FileUtils: cannot remove %s: %s", fullPath.c_str(), std::strerror(errno));
    return false;
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    std::error_code ec;
    fs::create_directories(fullPath, ec);
    // The answer comes from looking at the result, so a directory that existed before, or that
    // another process made meanwhile, counts as success.
    return fs::is_directory(fullPath, ec);
}

// Fills in the path and creates the directory on first use, hence the mutable fields. If creation
// fails, the path is still returned and the next call tries again.
std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(_mutex);
    if (_writablePath.empty()) _writablePath = defaultWritablePath("quarn");
    if (!_writableReady) {
        std::error_code ec;
        fs::create_directories(_writablePath, ec);
        _writableReady = fs::is_directory(_writablePath, ec);
        if (!_writableReady) log("FileUtils: cannot create the writable directory %s", _writablePath.c_str());
    }
    return _writablePath;
}

// Creates nothing yet: clearing the ready flag makes the next getWritablePath do it. An empty name
// returns to the default.
void FileUtils::setWritablePath(const std::string& directory) {
    std::lock_guard lock(_mutex);
    _writablePath = directory.empty() ? std::string() : withSlash(absoluteFromCwd(directory));
    _writableReady = false;
}

std::string FileUtils::defaultWritablePath(const std::string& appName) {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && isAbsolutePath(xdg)) return withSlash(normalized(std::string(xdg) + "/" + appName));
    std::string home;
    if (const char* env = std::getenv("HOME"); env && isAbsolutePath(env)) {
        home = env;
    } else {
        // Without a usable HOME the user database is asked. The _r variant keeps its strings in
        // the local buffer, so concurrent calls do not share storage, and pw_dir is copied before
        // the buffer goes away.
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    // With no home at all, the directory goes below the system's temporary one, without the
    // .local/share part.
    if (home.empty() || !isAbsolutePath(home)) {
        std::error_code ec;
        home = fs::temp_directory_path(ec).string();
        if (ec || home.empty()) home = "/tmp";
        return withSlash(normalized(home + "/" + appName));
    }
    return withSlash(normalized(home + "/.local/share/" + appName));
}

void FileUtils::setNotifyMissingFile(bool notify) {
    std::lock_guard lock(_mutex);
    _notifyMissing = notify;
}

bool FileUtils::isNotifyMissingFile() const {
    std::lock_guard lock(_mutex);
    return _notifyMissing;
}

} // namespace engine
