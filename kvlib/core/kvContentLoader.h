#pragma once

#include "kvlib/core/kvContents.h"

#include <cstdint>

// Loads and unloads content items one operation per frame, so a loading animation keeps running.
class kvContentLoader {
public:
    enum State { IDLE = 0, INITED = 1, UNLOADING = 2, LOADING = 3, DONE = 4 };

    void AddToLoad(const kvContentList& list);
    void AddToLoad(kvContent* content);
    void AddToUnload(const kvContentList& list);
    void AddToUnload(kvContent* content);

    void SetInited();
    // At most one item operation.
    void Update(float dt);
    float GetPercent() const;

    int GetState() const { return _state; }
    void SetState(int state) { _state = state; }
    bool IsEmpty() const { return _load.empty() && _unload.empty(); }
    const kvContentList& GetLoadQueue() const { return _load; }
    const kvContentList& GetUnloadQueue() const { return _unload; }
    uint32_t GetTotal() const { return _total; }

private:
    uint32_t _CountJobs() const;

    int _state = IDLE;
    kvContentList _load;
    kvContentList _unload;
    uint32_t _total = 0;
};
