#include "tools/config-server/TurnFileStore.h"

#include "server/store/SqlConnection.h"
#include "server/store/SqliteStore.h"
#include "tools/config-server/VariantStore.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// The earlier program's file: a count and a line end; anything longer is not one.
constexpr size_t MAX_COUNT_FILE = 64;
constexpr std::string_view SQLITE_HEADER{"SQLite format 3\0", 16};
// Shared by the process's store sessions, gone with the process.
constexpr const char* MEMORY = "file:quarn-config-turn?mode=memory&cache=shared";

// The earlier program's count; 0 (logged) for a file that holds none, as it did.
int64_t ParseCount(std::string_view text, const std::string& path) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    uint64_t count = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
        count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        engine::log("variants: %s does not hold an assignment turn; it starts at 0", path.c_str());
        return 0;
    }
    return static_cast<int64_t>(count);
}

// The file's bytes when it is the earlier program's count file: small, and no database.
std::optional<std::string> CountFileText(int fd) {
    char buffer[MAX_COUNT_FILE + 1];
    const ssize_t size = pread(fd, buffer, sizeof buffer, 0);
    if (size <= 0 || static_cast<size_t>(size) > MAX_COUNT_FILE) return std::nullopt;
    const std::string_view text(buffer, static_cast<size_t>(size));
    if (text.substr(0, SQLITE_HEADER.size()) == SQLITE_HEADER) return std::nullopt;
    return std::string(text);
}

// Replaces a count file by a store that goes on at its count. Under a lock on the file, and only
// while the path still names it, so that processes starting together take it over once.
void TakeOverCountFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {
    }, named{};
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        if (std::optional<std::string> text = CountFileText(fd)) {
            const int64_t count = ParseCount(*text, path);
            const std::string fresh = path + ".new";
            for (const char* suffix : {"", "-wal", "-shm"})
                unlink((fresh + suffix).c_str());
            try {
                {
                    SqliteStore store(fresh);
                    store.RaiseCounter(VariantStore::TURN_COUNTER, count);
                }
                if (rename(fresh.c_str(), path.c_str()) != 0)
                    throw SqlError(std::string("cannot replace it: ") + std::strerror(errno));
                engine::log("variants: %s is a store now; the assignment turn goes on at %lld", path.c_str(),
                            static_cast<long long>(count));
            } catch (const std::exception& e) {
                unlink(fresh.c_str());
                engine::log("variants: cannot take over the assignment turn of %s (%s)", path.c_str(),
                            e.what());
            }
        }
    }
    close(fd);
}

} // namespace

std::string TurnFileStore(const std::string& path) {
    if (path.empty()) return std::string("sqlite:") + MEMORY;
    TakeOverCountFile(path);
    try {
        SqliteStore opened(path);
        return "sqlite:" + path;
    } catch (const std::exception& e) {
        engine::log("variants: cannot keep the assignment turn in %s (%s); it is kept in memory, and a "
                    "restart begins it again",
                    path.c_str(), e.what());
        return std::string("sqlite:") + MEMORY;
    }
}
