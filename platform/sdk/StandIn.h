#pragma once

#include "platform/sdk/JsonLines.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// What the SDK stand-ins share: every call becomes a JSON line of their file; a call the real SDK
// would refuse or mishandle is flagged (in the line, in the log and in flags()), never fatal.
// The thread that builds a stand-in is taken as the main thread.
class StandIn {
  public:
    virtual ~StandIn() = default;
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::vector<std::string> flags() const;
    const std::string& path() const { return _file->path(); }

  protected:
    StandIn(std::shared_ptr<JsonLinesFile> file, std::string sdk);

    // With _mutex held. Adds the flags raised for this call (and the thread check) to the line.
    void _record(JsonLine line, std::vector<std::string> callFlags = {});

    mutable std::mutex _mutex;

  private:
    std::shared_ptr<JsonLinesFile> _file;
    std::string _sdk;
    std::thread::id _mainThread;
    std::vector<std::string> _flags;
};

} // namespace platform
