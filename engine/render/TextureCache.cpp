/*
 * Loads PNG files into textures and shares them by resolved path. A synchronous load resolves,
 * looks in the map, reads, decodes and stores in one call. An asynchronous one goes through a
 * Pending record: the worker fills in its picture, while _poll, posted again to the main-thread
 * queue at each drain, waits for it and hands over to _complete, which makes the texture and runs
 * the callbacks. The texture maps are touched on the main thread only; _jobMutex guards the job
 * queue, and each record's own mutex guards its result.
 */
#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/render/Image.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Completions wait this many queue drains at least: the first may still belong to the frame of the
// request.
constexpr int MIN_DRAINS = 2;

// A file that cannot be opened and one of zero length both give an empty vector, which the loaders
// treat as failure.
std::vector<uint8_t> readPlainFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The error_code overload reports trouble without throwing, so an unreadable path counts as
// missing, as does a directory. The path comes back as spelled, and that spelling becomes the
// cache key.
std::string resolvePlainPath(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

} // namespace

struct TextureCache::Pending {
    std::string key;
    FileReader reader;
    std::vector<Callback> callbacks;
    int drains = 0;
    // Written by the worker, read on the main thread once `done` is set.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool decoded = false;
    Image image;
};

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() {
    {
        // The flag is set under the mutex so that the worker cannot miss the wake-up between
        // testing its condition and going to sleep. Queued jobs are dropped, but join still waits
        // for a decode in progress.
        std::lock_guard lock(_jobMutex);
        _stopping = true;
        _jobs.clear();
    }
    _jobReady.notify_all();
    if (_worker.joinable()) _worker.join();
}

void TextureCache::setFileReader(FileReader reader) {
    _reader = std::move(reader);
}

void TextureCache::setPathResolver(PathResolver resolver) {
    _resolver = std::move(resolver);
}

std::string TextureCache::fullPathForFilename(const std::string& path) const {
    return _resolver ? _resolver(path) : resolvePlainPath(path);
}

std::vector<uint8_t> TextureCache::readFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return {};
    return _reader ? _reader(full) : readPlainFile(full);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string key = fullPathForFilename(path);
    if (key.empty()) {
        log("TextureCache: cannot find %s", path.c_str());
        return nullptr;
    }
    // Looked up by the resolved key before any reading, so a repeated load costs no file access.
    if (auto it = _textures.find(key); it != _textures.end()) return it->second.get();
    std::vector<uint8_t> bytes = _reader ? _reader(key) : readPlainFile(key);
    Image image;
    if (bytes.empty() || !image.initWithPngData(bytes)) {
        log("TextureCache: cannot load %s", path.c_str());
        return nullptr;
    }
    return addImage(image, key);
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    if (auto it = _textures.find(key); it != _textures.end()) return it->second.get();
    Texture2D* texture = Texture2D::create(image);
    if (!texture) return nullptr;
    _textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
    std::string key = fullPathForFilename(path);
    if (key.empty()) log("TextureCache: cannot find %s", path.c_str());
    // A second request for a file still loading adds its callback to the first one's record, so
    // the file is decoded once.
    if (auto it = _pending.find(key); !key.empty() && it != _pending.end()) {
        it->second->callbacks.push_back(std::move(callback));
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->key = key;
    pending->callbacks.push_back(std::move(callback));
    // These records stay out of _pending, so two such requests for one key complete separately.
    if (key.empty() || _textures.count(key)) {
        // Nothing to decode: the answer is known, but it still waits for a later frame.
        pending->done = true;
    } else {
        // The record takes its own copy of the reader, so setFileReader on the main thread cannot
        // change the function while the worker calls it.
        pending->reader = _reader ? _reader : FileReader(readPlainFile);
        _pending[key] = pending;
#ifdef QUARN_NO_THREADS
        // A page without threads decodes at once; the completion still waits for its due drain.
        _decode(*pending);
#else
        _startWorker();
        {
            std::lock_guard lock(_jobMutex);
            _jobs.push_back(pending);
        }
        _jobReady.notify_one();
#endif
    }
    // Remembered so that a poll posted before reset() can tell that it is out of date.
    uint64_t generation = _generation;
    MainThreadQueue::getInstance().post([this, pending, generation] { _poll(pending, generation); });
}

void TextureCache::_poll(std::shared_ptr<Pending> pending, uint64_t generation) {
    // Returning without posting again ends the chain of a load dropped by reset(), and its
    // callbacks never run.
    if (generation != _generation) return;
    // Each poll counts one drain. With 3 extra frames a load is due from its fifth drain on; a
    // slow decode just means more polls after that, unless waiting is switched on.
    const bool due = ++pending->drains >= MIN_DRAINS + _extraFrames;
    bool done;
    {
        std::unique_lock lock(pending->mutex);
        // In step with the frames: the load completes at its first due drain, however slow the decode.
        if (due && _waitForDecodes) pending->finished.wait(lock, [&] { return pending->done; });
        done = pending->done;
    }
    if (due && done) {
        _complete(pending);
        return;
    }
    MainThreadQueue::getInstance().post([this, pending, generation] { _poll(pending, generation); });
}

void TextureCache::_complete(const std::shared_ptr<Pending>& pending) {
    // The identity test matters when a record that never entered _pending shares its key with a
    // newer load, for instance after the texture was removed in between: finishing the old one
    // must not unregister the new one.
    if (auto it = _pending.find(pending->key); it != _pending.end() && it->second == pending)
        _pending.erase(it);
    Texture2D* texture = nullptr;
    if (!pending->key.empty()) {
        // The key may have been cached by a synchronous load meanwhile; that texture wins and the
        // decoded picture is discarded.
        if (auto it = _textures.find(pending->key); it != _textures.end()) {
            texture = it->second.get();
        } else if (pending->decoded) {
            texture = addImage(pending->image, pending->key);
        } else {
            log("TextureCache: cannot load %s", pending->key.c_str());
        }
    }
    pending->image = Image();
    // Keep the texture alive through the callbacks even if one of them purges the cache.
    RefPtr<Texture2D> hold(texture);
    // Moved out first, and the record has already left _pending, so a callback that requests the
    // same path again does not add to the list being walked.
    std::vector<Callback> callbacks = std::move(pending->callbacks);
    for (Callback& callback : callbacks)
        if (callback) callback(texture);
}

void TextureCache::_startWorker() {
    // Started at the first load that needs decoding, then kept for later ones.
    if (_worker.joinable()) return;
    _worker = std::thread([this] { _workerLoop(); });
}

void TextureCache::_workerLoop() {
    while (true) {
        std::shared_ptr<Pending> job;
        {
            std::unique_lock lock(_jobMutex);
            // Stopping is tested before the queue is used, because the destructor also wakes this
            // wait with no job left. The lock ends with the block, so the main thread can queue
            // more work during a decode.
            _jobReady.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        _decode(*job);
    }
}

void TextureCache::_decode(Pending& job) {
    Image image;
    // Reading and decoding run without the record's mutex, so a poll that only looks at `done` is
    // not held up. The result and the flag are then published together under it.
    std::vector<uint8_t> bytes = job.reader(job.key);
    bool decoded = !bytes.empty() && image.initWithPngData(bytes);
    {
        std::lock_guard lock(job.mutex);
        job.image = std::move(image);
        job.decoded = decoded;
        job.done = true;
    }
    job.finished.notify_all();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // The key is tried as given first, which also finds textures stored under names that are not
    // file paths.
    if (auto it = _textures.find(key); it != _textures.end()) return it->second.get();
    std::string full = fullPathForFilename(key);
    if (auto it = _textures.find(full); !full.empty() && it != _textures.end()) return it->second.get();
    return nullptr;
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& [key, t] : _textures)
        if (t.get() == texture) return key;
    return {};
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second.get() == texture) {
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (_textures.erase(key) == 0) {
        std::string full = fullPathForFilename(key);
        if (!full.empty()) _textures.erase(full);
    }
}

void TextureCache::removeAllTextures() {
    // Deleting textures may run arbitrary destructors; take the map out first.
    auto textures = std::move(_textures);
    // A moved-from map has unspecified content, so it is emptied explicitly before the local
    // releases the textures.
    _textures.clear();
}

void TextureCache::reset() {
    // Raised first to make the polls already queued stale. A decode in progress is not
    // interrupted: the worker shares ownership of its record, which outlives the clearing of
    // _pending, and the result is ignored.
    ++_generation;
    {
        std::lock_guard lock(_jobMutex);
        _jobs.clear();
    }
    _pending.clear();
    removeAllTextures();
    _reader = nullptr;
    _resolver = nullptr;
    _extraFrames = 0;
    _waitForDecodes = false;
}

} // namespace engine
