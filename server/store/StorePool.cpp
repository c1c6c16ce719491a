#include "server/store/StorePool.h"

#include "engine/core/Log.h"

StorePool::StorePool(Factory factory, size_t threads, size_t maxQueued)
    : _factory(std::move(factory)), _maxQueued(maxQueued) {
    std::unique_ptr<Store> first = _Open();
    _kind = first->Kind();
    _threads.emplace_back(&StorePool::_Run, this, std::move(first));
    for (size_t i = 1; i < threads; ++i)
        _threads.emplace_back(&StorePool::_Run, this, nullptr);
}

StorePool::~StorePool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
}

bool StorePool::Submit(Job job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping || _queue.size() >= _maxQueued) return false;
        _queue.push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

size_t StorePool::Queued() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.size();
}

std::unique_ptr<Store> StorePool::_Open() {
    std::unique_ptr<Store> store = _factory();
    // The board reads are the longest statements to plan: planned as the session opens, the first
    // players after a start wait no longer than the rest.
    for (const bool around : {false, true}) {
        store->DailyBoard(0, {"", around, 1, 0});
        store->StreakBoard({"", around, 1, 0});
    }
    return store;
}

void StorePool::_Run(std::unique_ptr<Store> store) {
    // A session that cannot open now (the database restarting) is tried again for the next job;
    // the job itself gets no store and answers its failure.
    auto tryOpen = [&] {
        try {
            store = _Open();
        } catch (const std::exception& e) {
            engine::log("store: cannot open a session: %s", e.what());
        }
    };
    if (!store) tryOpen();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        if (!store) tryOpen();
        job(store.get());
    }
}
