/*
 * Builds an animated scene of sprites and labels from textures and a font made in memory, then
 * advances it one sixtieth of a second per call. The constructor points the shared texture cache
 * at the in-memory files before anything loads from them, and ends with one warm-up frame. A frame
 * ticks the scheduler, snaps positions to whole pixels, draws into the canvas or fills a caller's
 * queue, and puts the positions back. Snapping and restoring share two parallel lists, so they
 * must run as a pair. Destruction resets the shared caches, which affects any other user of them
 * in the process.
 */
#include "CanvasScene.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionMotion.h"
#include "engine/scene/Scheduler.h"

#include <cmath>
#include <map>
#include <random>
#include <string>

namespace bench {

using namespace engine;

namespace {

// Files served from memory so the benchmark needs no data directory.
std::map<std::string, std::vector<uint8_t>>& files() {
    static std::map<std::string, std::vector<uint8_t>> f;
    return f;
}

std::vector<uint8_t> png(const Surface& s) {
    std::vector<uint8_t> bytes;
    Image::encodePng(s, bytes);
    return bytes;
}

// A sheet of four 7 x 7 discs with soft edges (alpha 255 inside, 160 on the rim, 0 outside).
Texture2D* discSheet() {
    Surface sheet(4 * CanvasScene::SPRITE_SIZE, CanvasScene::SPRITE_SIZE);
    for (int d = 0; d < 4; ++d)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                // Distance from the centre pixel (3, 3): (3, 1) is 2 away and solid, (1, 1) is
                // 2.83 away and on the rim, the corner (0, 0) is 4.24 away and clear.
                float r = std::hypot(float(x) - 3, float(y) - 3);
                uint8_t a = r < 2.5f ? 255 : r < 3.5f ? 160 : 0;
                uint8_t v = uint8_t(120 + 40 * d);
                sheet.row(y)[d * 7 + x] = packPixel({v, uint8_t(255 - v), 200, a});
            }
    return Texture2D::create(std::move(sheet));
}

// A 3 x 5 font of printable ASCII, advance 4, line height 6.
void addFont() {
    std::string fnt =
        "common lineHeight=6 base=5 scaleW=128 scaleH=32 pages=1\npage id=0 file=\"bench_0.png\"\n";
    Surface page(128, 32);
    for (int c = 33; c < 127; ++c) {
        // Cells are 4 x 6, 32 to a row: 'A' (65) has k = 32 and lands at (0, 6). The last
        // character, 126, lands at (116, 12), still inside the page.
        int k = c - 33, x = k % 32 * 4, y = k / 32 * 6;
        fnt += "char id=" + std::to_string(c) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
               " width=3 height=5 xoffset=0 yoffset=1 xadvance=4 page=0\n";
        for (int v = 0; v < 5; ++v)
            for (int u = 0; u < 3; ++u)
                if ((u + v + c) % 3) page.row(y + v)[x + u] = packPixel({255, 255, 255, 255});
    }
    fnt += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=2 page=0\n";
    files()["mem:bench.fnt"] = std::vector<uint8_t>(fnt.begin(), fnt.end());
    files()["mem:bench_0.png"] = png(page);
}

} // namespace

CanvasScene::CanvasScene() {
    TextureCache& textures = TextureCache::getInstance();
    textures.setPathResolver([](const std::string& p) {
        // The font names its page without the prefix, so bare names gain "mem:" here and both
        // forms reach the same entry. An unknown name resolves to an empty string.
        std::string full = p.rfind("mem:", 0) == 0 ? p : "mem:" + p;
        return files().count(full) ? full : std::string();
    });
    textures.setFileReader([](const std::string& full) { return files().at(full); });
    addFont();

    _scene = Node::create();
    _canvas = RenderTexture::create(CANVAS_W, CANVAS_H);
    _scene->addChild(_canvas.get());
    _main = Node::create();
    _main->setPosition(0.5f, 0.5f);
    // Hidden except during a draw, when frame() and buildQueue() show it for their own visit.
    _main->setVisible(false);
    _scene->addChild(_main.get());

    RefPtr<Texture2D> sheet(discSheet());
    // The fixed seed repeats the same scene from run to run.
    std::mt19937 rng(2024);
    // Starting positions reach past the edges so that clipping is exercised: a sprite at x = -3
    // covers -3 to 3 and shows four of its columns.
    std::uniform_real_distribution<float> px(-3, CANVAS_W - 4), py(-3, CANVAS_H - 4);
    for (int i = 0; i < SPRITES; ++i) {
        Sprite* s = Sprite::createWithTexture(sheet.get(), Rect(float(i % 4 * 7), 0, 7, 7));
        s->setPosition(px(rng), py(rng));
        s->setColor({uint8_t(128 + rng() % 128), uint8_t(128 + rng() % 128), uint8_t(128 + rng() % 128)});
        // Opacity stays within 150 to 249, so even the solid part of a disc has to be blended.
        s->setOpacity(uint8_t(150 + rng() % 100));
        _main->addChild(s);
        float dx = float(int(rng() % 9) - 4);
        // The second move undoes the first, so a sprite swings around its start instead of
        // drifting off the canvas.
        s->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f + float(rng() % 8) / 8, {dx, 2}),
                              MoveBy::create(0.5f + float(rng() % 8) / 8, {-dx, -2})})));
    }
    const char* texts[LABELS] = {"LEVEL 12 - PACK 3", "Insertion x2 Deletion x1", "00:42.17",
                                 "Tap to continue"};
    for (int i = 0; i < LABELS; ++i) {
        Label* label = Label::createWithBMFont("bench.fnt", texts[i], TextHAlignment::CENTER, 100);
        label->setPosition(64, 20 + 45 * float(i));
        // The higher order puts labels after the sprites in the queue; a caller that draws just
        // the first SPRITES commands depends on this.
        _main->addChild(label, 5);
    }
    _scene->onEnter();
    AutoreleasePool::getInstance().drain();
    frame(); // warm the caches and the queue's storage
}

CanvasScene::~CanvasScene() {
    // The tree is exited and cleaned up while still whole, then the references go and the pool is
    // drained, and the caches that served it are reset last.
    _scene->onExit();
    _scene->cleanup();
    _scene.reset();
    _main.reset();
    _canvas.reset();
    AutoreleasePool::getInstance().drain();
    FontAtlasCache::getInstance().reset();
    SpriteFrameCache::getInstance().reset();
    TextureCache::getInstance().reset();
}

void CanvasScene::_snap() {
    _walk.clear();
    _saved.clear();
    // Everything under "main"; "main" itself stays at (0.5, 0.5), the centre of a canvas pixel.
    for (Node* child : _main->getChildren())
        _walk.push_back(child);
    // Indexed because push_back may reallocate the list while it is being walked; children
    // appended here are visited in turn, down to the deepest level.
    for (size_t i = 0; i < _walk.size(); ++i)
        for (Node* child : _walk[i]->getChildren())
            _walk.push_back(child);
    for (Node* n : _walk) {
        // Held until _restore() releases it, so the raw pointers in _walk stay valid through the
        // draw.
        n->retain();
        _saved.push_back(n->getPosition());
        n->setAnchorPoint({0, 0});
        // floor rounds down for negatives too: -2.3 becomes -3. With the root's half-pixel offset,
        // 10.7 is drawn at 10.5. Only the position is saved; the anchor stays at (0, 0).
        n->setPosition(std::floor(n->getPositionX()), std::floor(n->getPositionY()));
    }
}

void CanvasScene::_restore() {
    for (size_t i = 0; i < _walk.size(); ++i) {
        // The exact position returns before the next tick, so snapping does not disturb the slow
        // moves, which cover only a fraction of a pixel per frame.
        _walk[i]->setPosition(_saved[i]);
        _walk[i]->release();
    }
}

void CanvasScene::frame() {
    Scheduler::getDefault()->update(1.0f / 60);
    _snap();
    _canvas->beginWithClear({32, 41, 83, 255});
    _main->setVisible(true);
    _canvas->visitNode(_main.get());
    _main->setVisible(false);
    _canvas->end();
    _restore();
}

void CanvasScene::buildQueue(RenderQueue& queue) {
    // This advances the animation as frame() does, so successive calls give successive frames, not
    // the same one again.
    Scheduler::getDefault()->update(1.0f / 60);
    _snap();
    queue.clear();
    _main->setVisible(true);
    _main->visit(queue, AffineTransform::identity());
    _main->setVisible(false);
    _restore();
}

size_t CanvasScene::blendedPixelsPerFrame() const {
    // 1500 x 49 = 73,500: whole sprite squares, counting clear corners and parts beyond the canvas
    // but not the labels.
    return size_t(SPRITES) * SPRITE_SIZE * SPRITE_SIZE;
}

} // namespace bench
