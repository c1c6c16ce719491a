/*
 * Turns a call's line and flags into one appended JSON line, keeping the flags for later queries.
 * The caller of _record holds _mutex and flags() takes it itself, so calling flags() with it held
 * would deadlock.
 */
#include "platform/sdk/StandIn.h"

#include "engine/core/Log.h"

namespace platform {

StandIn::StandIn(std::shared_ptr<JsonLinesFile> file, std::string sdk)
    : _file(std::move(file)), _sdk(std::move(sdk)), _mainThread(std::this_thread::get_id()) {}

std::vector<std::string> StandIn::flags() const {
    std::lock_guard lock(_mutex);
    return _flags;
}

void StandIn::_record(JsonLine line, std::vector<std::string> callFlags) {
    if (std::this_thread::get_id() != _mainThread) callFlags.push_back("called off the main thread");
    if (!callFlags.empty()) {
        std::string joined;
        for (const std::string& flag : callFlags) {
            joined += (joined.empty() ? "" : "; ") + flag;
            // The flag texts name calls and values, never keys.
            engine::log("%s stand-in: %s", _sdk.c_str(), flag.c_str());
            _flags.push_back(flag);
        }
        // Two flags "a" and "b" become one field, "a; b"; an unflagged call gets no such field.
        line.add("flag", joined);
    }
    _file->append(line);
}

} // namespace platform
