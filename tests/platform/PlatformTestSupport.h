/*
 * Shared helpers for the platform tests: textures and quads with known pixels, a recorder for
 * input events, and a temporary directory. patternTexture and wholeTextureQuad are used together
 * to build render queues whose drawn result can be checked texel by texel. InputRecorder and
 * TempDir do their work in constructor and destructor, so a test only has to keep them in scope.
 */
#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform::test {

// A texture whose every texel differs from its neighbours, so any shift or flip shows.
inline engine::RefPtr<engine::Texture2D> patternTexture(int width, int height) {
    // Channels wrap at 256: column 37 gives 37 * 7 + 1 = 260, stored as 4. As 7 and 5 are odd, red
    // does not repeat within 256 columns nor green within 256 rows, so up to that size no two
    // texels are equal.
    engine::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.setPixel(x, y, {uint8_t(x * 7 + 1), uint8_t(y * 5 + 2), uint8_t((x + y) * 3), 255});
    // The handle must take its reference before the pool is drained, or the texture would go with
    // it. The drain covers the whole pool, so callers should not be relying on other objects still
    // waiting there.
    engine::RefPtr<engine::Texture2D> t(engine::Texture2D::create(std::move(s)));
    engine::AutoreleasePool::getInstance().drain();
    return t;
}

// One quad showing the whole texture scaled by (sx, sy) with its bottom-left at (x, y).
inline engine::QuadCommand wholeTextureQuad(engine::Texture2D* texture, float x, float y, float sx,
                                            float sy) {
    // The texture is asked for its size, so it must not be null.
    engine::QuadCommand q;
    q.texture = texture;
    q.source = engine::Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    // Texel column u starts at x + sx * u. A negative scale therefore extends to the left: 5
    // columns at -3 from x = 20 reach down to 5, and (x, y) is then no longer the bottom-left
    // corner.
    q.transform = engine::AffineTransform{sx, 0, 0, sy, x, y};
    q.setColor({255, 255, 255, 255});
    return q;
}

// Also used for mouse events, where the letters and the id have the meaning given at the mouse
// list below.
struct RecordedTouch {
    char phase; // 'b', 'm', 'e', 'c'
    int id;
    engine::Vec2 at;
};

// Listens to everything the default dispatcher hands out while it lives.
class InputRecorder {
  public:
    InputRecorder() {
        auto* touchListener = engine::EventListenerTouchAllAtOnce::create();
        // Makes one handler per phase. The letter is captured by value because the handler
        // outlives this call. A batch of touches becomes one entry per touch, in the order
        // delivered.
        auto record = [this](char phase) {
            return [this, phase](const std::vector<engine::Touch*>& list, engine::Event*) {
                for (engine::Touch* t : list)
                    this->touches.push_back({phase, t->getId(), t->getLocation()});
            };
        };
        touchListener->onTouchesBegan = record('b');
        touchListener->onTouchesMoved = record('m');
        touchListener->onTouchesEnded = record('e');
        touchListener->onTouchesCancelled = record('c');
        auto* keyListener = engine::EventListenerKeyboard::create();
        // Presses and releases share one list to keep their order: pressing and releasing key 29
        // gives 29, -29. Code 0 would look the same both ways.
        keyListener->onKeyPressed = [this](int code, engine::Event*) { this->keys.push_back(code); };
        keyListener->onKeyReleased = [this](int code, engine::Event*) { this->keys.push_back(-code); };
        auto* mouseListener = engine::EventListenerMouse::create();
        auto recordMouse = [this](char kind) {
            return [this, kind](engine::EventMouse* e) {
                this->mouse.push_back({kind, e->getMouseButton(), {e->getCursorX(), e->getCursorY()}});
            };
        };
        mouseListener->onMouseMove = recordMouse('m');
        mouseListener->onMouseDown = recordMouse('d');
        mouseListener->onMouseUp = recordMouse('u');
        mouseListener->onMouseScroll = [this](engine::EventMouse* e) {
            this->scrolls.push_back(e->getScrollY());
        };
        _listeners = {touchListener, keyListener, mouseListener};
        // The handlers must all be assigned before this point, as events can arrive once a
        // listener is registered.
        for (engine::EventListener* l : _listeners)
            engine::EventDispatcher::getDefault()->addEventListenerWithFixedPriority(l, 1);
    }
    ~InputRecorder() {
        // The handlers point at this recorder, so they have to be removed before its lists are
        // destroyed.
        for (engine::EventListener* l : _listeners)
            engine::EventDispatcher::getDefault()->removeEventListener(l);
        engine::EventDispatcher::getDefault()->reset();
    }
    // Not copyable, because the registered handlers keep the address of the original.
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    std::vector<RecordedTouch> touches;
    std::vector<int> keys;            // pressed: code, released: -code
    std::vector<RecordedTouch> mouse; // 'm', 'd', 'u' with the button as id, y from the top
    std::vector<float> scrolls;       // wheel notches, y

  private:
    // Plain pointers kept for removal; this list does not own the listeners.
    std::vector<engine::EventListener*> _listeners;
};

// A fresh directory, removed with what it holds.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-platform-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer
        // with a closing zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = mkdtemp(buffer.data());
        // mkdtemp returns null on failure; the path is then empty and the destructor has nothing
        // to remove.
        _path = made ? made : "";
    }
    ~TempDir() {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    // Only joins the names; nothing is created, so a test can also ask for a path that must not
    // exist yet.
    std::string file(const std::string& name) const { return _path + "/" + name; }

  private:
    std::string _path;
};

} // namespace platform::test
