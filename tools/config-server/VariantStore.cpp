/*
 * Picks a variant for a player out of a file that may be edited while the program runs. Refresh
 * and Choose both take the mutex and then go through the same reread, which compares the file's
 * time and size with those it last saw and replaces the held variants only after a successful
 * parse. Choose then answers from the held variants, and asks the caller's turn source only when
 * the requested id is unknown.
 */
#include "tools/config-server/VariantStore.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
// A variants file is a few lines of an operator's JSON; anything far larger is a mistake.
constexpr std::uintmax_t MAX_FILE_SIZE = 1 << 20;
} // namespace

VariantStore::VariantStore(std::string path) : _path(std::move(path)) {}

bool VariantStore::Refresh() {
    std::lock_guard<std::mutex> lock(_mutex);
    _RefreshLocked();
    return _loaded;
}

void VariantStore::_RefreshLocked() {
    // A server started without a variants file has nothing to read and nothing to say about it.
    if (_path.empty()) return;
    std::error_code ec;
    auto mtime = std::filesystem::last_write_time(_path, ec);
    if (ec) {
        if (!_seen || _loaded)
            engine::log("variants: cannot read %s, keeping the last good version", _path.c_str());
        _seen = true;
        // Clearing the time makes a file that comes back look changed, so it is read again even
        // when it is the same file as before.
        _mtime = {};
        return;
    }
    std::uintmax_t size = std::filesystem::file_size(_path, ec);
    if (ec) return;
    if (_seen && mtime == _mtime && size == _size) return;
    _seen = true;
    // Remembered before the file is judged, so a broken or oversized one is reported once and not
    // parsed again on every request until it changes.
    _mtime = mtime;
    _size = size;
    if (size > MAX_FILE_SIZE) {
        engine::log("variants: %s is larger than %ju bytes, ignored", _path.c_str(), MAX_FILE_SIZE);
        return;
    }
    std::ifstream in(_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Variants parsed;
    std::string error;
    std::vector<std::string> warnings;
    if (!Variants::Parse(text.str(), parsed, error, &warnings)) {
        engine::log("variants: %s: %s; keeping the last good version", _path.c_str(),
                    engine::printable(error).c_str());
        return;
    }
    for (const std::string& warning : warnings)
        engine::log("variants: %s", engine::printable(warning).c_str());
    _variants = std::move(parsed);
    _loaded = true;
    engine::log("variants: read %zu variant(s), %zu in the assignment turn", _variants.variants.size(),
                _variants.assign.size());
}

std::optional<VariantStore::Choice> VariantStore::Choose(int32_t requested, const TurnSource& takeTurn) {
    std::unique_lock<std::mutex> lock(_mutex);
    _RefreshLocked();
    auto known = _variants.variants.find(requested);
    // An id the player already has is honoured even when "assign" does not list it.
    if (known != _variants.variants.end()) return Choice{known->first, known->second, false};
    if (_variants.assign.empty()) return std::nullopt;
    // The copy is taken under the lock, so a reread during takeTurn cannot change the list or the
    // parameters used below.
    const Variants variants = _variants;
    lock.unlock();
    // With assign {1, 2, 2}, turn 4 gives 4 % 3 = 1 and so id 2.
    int32_t id = variants.assign[takeTurn() % variants.assign.size()];
    return Choice{id, variants.variants.at(id), true};
}
