/*
 * Hands out rising numbers and keeps the next one in a small text file, so that a restart can go
 * on from there. The constructor reads the file; Take returns the current count and has _Save
 * store the one after it. With an empty path the count lives in memory only. A file problem is
 * logged but does not stop the counting.
 */
#include "tools/config-server/AssignmentTurn.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {
// A count and a line end; anything longer is not ours.
constexpr size_t MAX_FILE_SIZE = 64;
} // namespace

AssignmentTurn::AssignmentTurn(std::string path) : _path(std::move(path)) {
    if (_path.empty()) return;
    int fd = open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist yet is normal on a first start and is not logged.
        if (errno != ENOENT)
            engine::log("variants: cannot read the assignment turn in %s (%s); it starts at 0", _path.c_str(),
                        std::strerror(errno));
        return;
    }
    // One byte more than allowed, so that a longer file shows up as size 65 and is refused.
    char buffer[MAX_FILE_SIZE + 1];
    ssize_t size = read(fd, buffer, sizeof buffer);
    close(fd);
    std::string_view text(buffer, size > 0 ? static_cast<size_t>(size) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    uint64_t count = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text has to be one number: "12x" stops the parser before the end and is refused.
    if (size <= 0 || static_cast<size_t>(size) > MAX_FILE_SIZE || text.empty() || ec != std::errc() ||
        ptr != text.data() + text.size()) {
        engine::log("variants: %s does not hold an assignment turn; it starts at 0", _path.c_str());
        return;
    }
    _count = count;
    engine::log("variants: the assignment turn goes on at %llu (from %s)",
                static_cast<unsigned long long>(_count), _path.c_str());
}

uint64_t AssignmentTurn::Take() {
    uint64_t taken = _count++;
    if (_path.empty()) return taken;
    bool saved = _Save();
    // Logs only when the outcome changes, so a lasting failure does not fill the log.
    if (!saved && !_saveFailed) {
        engine::log("variants: cannot keep the assignment turn in %s (%s); a restart will begin it again",
                    _path.c_str(), std::strerror(errno));
    } else if (saved && _saveFailed) {
        engine::log("variants: the assignment turn is kept in %s again", _path.c_str());
    }
    _saveFailed = !saved;
    return taken;
}

bool AssignmentTurn::_Save() {
    // Writing to a second file and renaming it over the first means that a failed write leaves the
    // old count in place.
    std::string temporary = _path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string text = std::to_string(_count) + "\n";
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The later close and unlink may change errno, which Take prints.
    int saved = errno;
    if (close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (written && rename(temporary.c_str(), _path.c_str()) != 0) {
        written = false;
        saved = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return true;
}
