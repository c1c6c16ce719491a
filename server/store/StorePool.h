#pragma once

#include "server/store/Store.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A fixed set of worker threads, each with its own Store session, and a bounded queue of work
// for them. Past the bound Submit refuses, so a slow database sheds load (the server answers 503)
// instead of queueing without end.
class StorePool {
  public:
    // Gets the worker's session, or null while none can be opened (the database is away).
    using Job = std::function<void(Store*)>;
    using Factory = std::function<std::unique_ptr<Store>()>;

    // The first session opens here, so a store that cannot open (or migrate) fails at start;
    // the others open as their threads start (or, while the database is away, at a later job).
    StorePool(Factory factory, size_t threads, size_t maxQueued);
    ~StorePool(); // runs what is queued, then joins
    StorePool(const StorePool&) = delete;
    StorePool& operator=(const StorePool&) = delete;

    // False when the queue is full. A job must not throw (it answers its own failures).
    bool Submit(Job job);

    const std::string& Kind() const { return _kind; }
    size_t Queued() const;

  private:
    std::unique_ptr<Store> _Open();
    void _Run(std::unique_ptr<Store> store);

    Factory _factory;
    size_t _maxQueued;
    std::string _kind;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};
