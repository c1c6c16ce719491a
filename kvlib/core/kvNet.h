#pragma once

#include "kvlib/core/kvManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Web requests for the services. Answers reach their callers from Update, on the main thread,
// at the first frame after they arrived.
class kvNet : public kvManager {
  public:
    // code: the HTTP status, or -1 when no answer came (network error, refused URL).
    using Callback = std::function<void(int32_t code, const std::vector<uint8_t>& body)>;

    static kvNet* Get() { return _instance; }

    kvNet();
    ~kvNet() override;
    kvNet(const kvNet&) = delete;
    kvNet& operator=(const kvNet&) = delete;

    // A GET request through the engine's web client.
    void HTTP(const std::string& url, Callback callback);
    void Update(float dt) override;

    size_t GetPendingCount() const { return _pending.size(); }

  private:
    struct Request {
        bool done = false;
        int32_t code = 0;
        std::vector<uint8_t> body;
        Callback callback;
    };

    static inline kvNet* _instance = nullptr;
    // Shared with the web client's handler, which may run after this service is gone.
    std::vector<std::shared_ptr<Request>> _pending;
};
