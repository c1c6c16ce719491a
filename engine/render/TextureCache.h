#pragma once

#include "engine/render/Texture2D.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Image;

// Textures by key (the full path of their file). Files are found and read through a settable
// resolver and reader (plain files by default) so this module stays independent of the file layer;
// the sheet and font caches read through the same pair.
//
// Asynchronous loads decode on a worker thread and complete on the main thread through the
// main-thread queue: the callback runs at the earliest in the second drain after the call (so always
// in a later frame, wherever in a frame the call is made), later by the extra frames set here, and
// it also runs on failure, with null.
class TextureCache {
  public:
    // Full path in, file bytes out (empty when unreadable). Called on the worker thread too.
    using FileReader = std::function<std::vector<uint8_t>(const std::string& fullPath)>;
    // Any path in, the full path of an existing file out, or "" when there is none.
    using PathResolver = std::function<std::string(const std::string& path)>;
    using Callback = std::function<void(Texture2D* texture)>;

    static TextureCache& getInstance();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Empty functions bring back the plain-file defaults.
    void setFileReader(FileReader reader);
    void setPathResolver(PathResolver resolver);
    std::string fullPathForFilename(const std::string& path) const;
    // Resolves, then reads; empty when the file is missing.
    std::vector<uint8_t> readFile(const std::string& path) const;

    // Loads (or finds) the texture of an image file. The cache keeps a reference; null and a log
    // line when the file is missing or not a picture.
    Texture2D* addImage(const std::string& path);
    // Caches a texture made from a decoded picture under `key` (replacing none already cached).
    Texture2D* addImage(const Image& image, const std::string& key);
    void addImageAsync(const std::string& path, Callback callback);

    // By full path; a relative path given here is resolved first.
    Texture2D* getTextureForKey(const std::string& key) const;
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    // Frames added to every asynchronous completion (headless tests watch progress with it).
    void setAsyncExtraFrames(int frames) { _extraFrames = frames < 0 ? 0 : frames; }
    int getAsyncExtraFrames() const { return _extraFrames; }
    // Whether a due completion waits for its decode instead of trying again at the next drain; on,
    // loads complete after the same number of frames on any machine (headless runs).
    void setWaitForDecodes(bool wait) { _waitForDecodes = wait; }
    bool getWaitForDecodes() const { return _waitForDecodes; }
    // Asynchronous loads whose callbacks have not run yet.
    size_t getPendingAsyncCount() const { return _pending.size(); }

    // For tests: drops every texture and pending load (their callbacks never run) and restores the
    // defaults.
    void reset();

  private:
    struct Pending;
    TextureCache() = default;

    void _startWorker();
    void _workerLoop();
    // Reads and decodes one job's file (on the worker, or at once where there are no threads).
    static void _decode(Pending& job);
    void _poll(std::shared_ptr<Pending> pending, uint64_t generation);
    void _complete(const std::shared_ptr<Pending>& pending);

    FileReader _reader;
    PathResolver _resolver;
    std::map<std::string, RefPtr<Texture2D>> _textures;
    std::map<std::string, std::shared_ptr<Pending>> _pending;
    int _extraFrames = 0;
    bool _waitForDecodes = false;
    uint64_t _generation = 0;

    std::mutex _jobMutex;
    std::condition_variable _jobReady;
    std::deque<std::shared_ptr<Pending>> _jobs;
    bool _stopping = false;
    std::thread _worker;
};

} // namespace engine
