/*
 * Works through an unload queue and then a load queue, starting or advancing at most one item per
 * Update. Fill the queues first, then call SetInited, which records the total that GetPercent
 * measures against, and then call Update each frame until the state is DONE.
 */
#include "kvlib/core/kvContentLoader.h"

#include "kvlib/core/kvContent.h"

#include <algorithm>

namespace {
bool Contains(const kvContentList& list, kvContent* content) {
    return std::find(list.begin(), list.end(), content) != list.end();
}
void RemoveAll(kvContentList& list, kvContent* content) { std::erase(list, content); }
} // namespace

void kvContentLoader::AddToLoad(kvContent* content) {
    // A pending unload and a new load cancel out: the item leaves the unload queue and is not
    // queued for loading.
    if (Contains(_unload, content)) {
        RemoveAll(_unload, content);
    } else {
        _load.push_back(content);
    }
}

void kvContentLoader::AddToLoad(const kvContentList& list) {
    for (kvContent* content : list) AddToLoad(content);
}

void kvContentLoader::AddToUnload(kvContent* content) {
    if (Contains(_load, content)) {
        RemoveAll(_load, content);
    } else {
        _unload.push_back(content);
    }
}

void kvContentLoader::AddToUnload(const kvContentList& list) {
    for (kvContent* content : list) AddToUnload(content);
}

void kvContentLoader::SetInited() {
    _state = INITED;
    _total = _CountJobs();
}

void kvContentLoader::Update(float dt) {
    while (!_unload.empty()) {
        _state = UNLOADING;
        kvContent* content = _unload.front();
        if (content->GetState() == kvContent::UNLOADED) {
            // Finished items are dropped without using up the frame's operation, so the loop moves
            // on to the next one.
            _unload.erase(_unload.begin());
            continue;
        }
        if (content->GetState() == kvContent::LOADED) {
            content->Unload();
        } else {
            content->LoadUpdate(dt); // still loading: finish it before unloading
        }
        return;
    }
    while (!_load.empty()) {
        _state = LOADING;
        kvContent* content = _load.front();
        if (content->GetState() == kvContent::LOADED) {
            _load.erase(_load.begin());
            continue;
        }
        // Load starts the item; later frames step it until its state is LOADED, and the update
        // after that removes it.
        if (content->GetState() == kvContent::UNLOADED) {
            content->Load();
        } else {
            content->LoadUpdate(dt);
        }
        return;
    }
    _state = DONE;
}

uint32_t kvContentLoader::_CountJobs() const {
    uint32_t jobs = static_cast<uint32_t>(_unload.size());
    // An unload counts as one job, a load as its remaining steps: 2 unloads and an item at step 2
    // of 5 make 2 + 3 = 5.
    for (const kvContent* content : _load) jobs += content->GetNbLoadSteps() - content->GetCurLoadStep();
    return jobs;
}

float kvContentLoader::GetPercent() const {
    if (_total == 0) return 1.0f;
    // With a total of 10 and 4 jobs left this is 0.6. Jobs queued after SetInited are not in the
    // total and can push it below 0.
    return 1.0f - static_cast<float>(_CountJobs()) / static_cast<float>(_total);
}
