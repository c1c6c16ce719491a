/*
 * Runs a small demo scene that is drawn at a fixed size into an off-screen canvas and shown
 * enlarged in the window. Launching loads the pictures, builds the element tree, hooks up touches
 * and keys and schedules _update, which moves the bar on and redraws the tree into the canvas each
 * frame. Touches take the opposite way, from window to canvas to button. createDemoApplication
 * wraps the application for the host and gives it access to the canvas.
 */
#include "main/demo/DemoApplication.h"

#include "main/demo/DemoLayout.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/GLViewFactory.h"
#include "engine/core/Log.h"
#include "engine/io/AudioEngine.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Upscaler.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace demo {

namespace L = layout;

namespace {

// After every other update of the frame, so the canvas shows the frame's final state.
constexpr int CANVAS_PRIORITY = std::numeric_limits<int>::max();
constexpr const char* TAP_SOUND = "sounds/btn_advance.ogg";

// Reads at most six digits, which keeps the value well inside an int, and leaves pos on the first
// character not used: "1234567" gives 123456 with pos at the 7. Without a digit the result is 100
// and pos stays put.
int readNumber(const std::string& text, size_t& pos) {
    size_t start = pos;
    long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 6)
        value = value * 10 + (text[pos++] - '0');
    return pos > start ? static_cast<int>(value) : 100;
}

// Returns null when the frame cannot be made, so callers test the result. The anchor makes the
// given point the picture's bottom-left corner.
engine::Sprite* frameSprite(const char* name, engine::Vec2 at) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(name);
    if (!s) return nullptr;
    s->setAnchorPoint({0, 0});
    s->setPosition(at);
    return s;
}

} // namespace

// Takes the first "-r" found anywhere in the text. "-r 640x480" gives 640 by 480, "-r640" gives
// 640 by 100, a bare "-r" gives 100 by 100, and no "-r" at all gives 400 by 800.
engine::Size DemoApplication::resolutionFromCommandLine(const std::string& commandLine) {
    size_t at = commandLine.find("-r");
    if (at == std::string::npos) return {400, 800};
    size_t pos = at + 2;
    while (pos < commandLine.size() && commandLine[pos] == ' ')
        ++pos;
    int width = readNumber(commandLine, pos);
    int height = 100;
    if (pos < commandLine.size() && commandLine[pos] == 'x') {
        ++pos;
        height = readNumber(commandLine, pos);
    }
    return {static_cast<float>(width), static_cast<float>(height)};
}

DemoApplication::DemoApplication(const std::string& commandLine)
    : _defaultResolution(resolutionFromCommandLine(commandLine)) {}

// The scheduler and the dispatcher are shared and hold functions that capture this object, so they
// have to let go of them before it dies. The release matches the retain made while launching.
DemoApplication::~DemoApplication() {
    engine::Scheduler::getDefault()->unscheduleUpdate(this);
    engine::EventDispatcher* events = engine::EventDispatcher::getDefault();
    if (_touches) events->removeEventListener(_touches);
    if (_keys) events->removeEventListener(_keys);
    if (_scene) _scene->release();
}

bool DemoApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A view that already exists is kept; the command line's resolution matters only when one is
    // created here.
    if (!director->getOpenGLView()) director->setOpenGLView(engine::createGLView("demo", _defaultResolution));
    engine::GLView* view = director->getOpenGLView();
    if (!view) return false;
    engine::Size frame = view->getFrameSize();
    // Design size equals frame size, so one scene unit is one frame pixel. _placeCanvas and the
    // touch handling count on this.
    view->setDesignResolutionSize(frame.width, frame.height, engine::ResolutionPolicy::NO_BORDER);
    director->setAnimationInterval(1.0 / 60);
    director->setClearColor(engine::Color4F::from(L::SCREEN_CLEAR));

    if (!_assets.load()) {
        engine::log("demo: no pictures to show");
        return false;
    }
    _scene = engine::Scene::create();
    // Keeps the raw pointer valid for the destructor, also when launching stops early or the
    // director drops the scene.
    _scene->retain();
    _canvas = engine::RenderTexture::create(L::CANVAS_WIDTH, L::CANVAS_HEIGHT);
    if (!_canvas) return false;
    _scene->addChild(_canvas);
    // Needs the loaded pictures and the scene, so it cannot move further up.
    _buildCanvasTree();
    _placeCanvas();

    _touches = engine::EventListenerTouchAllAtOnce::create();
    _touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
        // Only the touch with id 0 counts; further fingers are ignored.
        for (engine::Touch* t : touches)
            if (t->getId() == 0) _touchEnded(t->getLocation());
    };
    _keys = engine::EventListenerKeyboard::create();
    _keys->onKeyPressed = [](int code, engine::Event*) {
        if (code == engine::KeyCode::BACK) engine::Director::getInstance()->end();
    };
    engine::EventDispatcher::getDefault()->addEventListenerWithFixedPriority(_touches, 1);
    engine::EventDispatcher::getDefault()->addEventListenerWithFixedPriority(_keys, 1);

    engine::Scheduler::getDefault()->scheduleUpdate(this, CANVAS_PRIORITY, false,
                                                    [this](float dt) { _update(dt); });
    director->runWithScene(_scene);
    // Loaded ahead so that the first tap need not wait for the file.
    engine::AudioEngine::getInstance()->preload(TAP_SOUND);
    return true;
}

// Each picture or label that cannot be created is simply left out, which is why later code tests
// _button, _bar and _tapLabel before using them.
void DemoApplication::_buildCanvasTree() {
    // Every element lives under "main", which is never drawn by the director: only into the canvas.
    _main = engine::Node::create();
    _main->setName("main");
    _main->setPosition(0.5f, 0.5f); // canvas pixel centres
    _main->setVisible(false);
    _scene->addChild(_main);

    if (engine::Sprite* title = frameSprite(L::TITLE_FRAME, {0, float(L::TITLE_BOTTOM)})) {
        title->setName("title");
        title->setPositionX(float(L::centredX(title->getContentSize().width)));
        _main->addChild(title);
    }

    auto label = [this](const std::string& text, int bottom, const char* name) {
        engine::Label* l = engine::Label::createWithBMFont(_assets.fontFile(), text);
        if (!l) return static_cast<engine::Label*>(nullptr);
        l->setName(name);
        l->setAnchorPoint({0, 0});
        l->setPosition(float(L::centredX(l->getContentSize().width)), float(bottom));
        _main->addChild(l);
        return l;
    };
    label(L::HEADING_TEXT, L::HEADING_BOTTOM, "heading");
    // Created empty: _setTapText supplies the text and centres it again, as its width changes with
    // the count.
    _tapLabel = label("", L::TAPS_BOTTOM, "taps");
    _setTapText();

    if (engine::Scale9Sprite* panel =
            engine::Scale9Sprite::createWithSpriteFrameName(L::PANEL_FRAME, L::PANEL_INSETS)) {
        panel->setName("panel");
        panel->setAnchorPoint({0, 0});
        panel->setContentSize(L::PANEL.size);
        panel->setPosition(L::PANEL.origin);
        _main->addChild(panel);
    }
    if ((_button = frameSprite(L::BUTTON_FRAME, {0, 0}))) {
        _button->setName("button");
        // The origin depends on the picture's own size, so it can be set only once the sprite
        // exists.
        _button->setPosition(L::buttonOrigin(_button->getContentSize()));
        _main->addChild(_button, 1);
    }

    if (engine::Sprite* back = frameSprite(L::BAR_BACK_FRAME, L::BAR_BACK)) {
        back->setName("bar_back");
        _main->addChild(back);
    }
    if (engine::Sprite* fill = engine::Sprite::createWithSpriteFrameName(L::BAR_FRAME)) {
        _bar = engine::ProgressTimer::create(fill);
        _bar->setName("bar");
        _bar->setType(engine::ProgressTimer::Type::BAR);
        // A midpoint at the left edge and a change rate along x alone make the bar grow from left
        // to right at full height; 50 percent shows its left half.
        _bar->setMidpoint({0, 0.5f});
        _bar->setBarChangeRate({1, 0});
        _bar->setAnchorPoint({0, 0});
        _bar->setPosition(L::BAR_BACK + L::BAR_OFFSET);
        _bar->setPercentage(0);
        _main->addChild(_bar, 1);
    }

    if (engine::Sprite* mover = frameSprite(L::MOVER_FRAME, L::MOVER_START)) {
        mover->setName("mover");
        _main->addChild(mover, 2);
        // Plays once: the move runs slightly past its goal and settles back, then come a pause,
        // the scaling and the log line.
        mover->runAction(engine::Sequence::create({
            engine::ActionEase::create(engine::MoveTo::create(L::MOVE_SECONDS, L::MOVER_END),
                                       engine::EaseType::BACK_OUT),
            engine::DelayTime::create(L::PAUSE_SECONDS),
            engine::ActionEase::create(engine::ScaleTo::create(L::SCALE_SECONDS, L::MOVER_END_SCALE),
                                       engine::EaseType::SINE_IN_OUT),
            engine::CallFunc::create([] { engine::log("demo: the action sequence is done"); }),
        }));
    }
}

// Called at launch and after each change of window size. The scale is a whole number, so every
// canvas pixel covers an equally large square, and the rounding down keeps the sprite's position
// on whole pixels: a window 401 wide gives 200.
void DemoApplication::_placeCanvas() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!_canvas || !view) return;
    engine::Size frame = view->getFrameSize();
    int width = std::max(0, static_cast<int>(frame.width)),
        height = std::max(0, static_cast<int>(frame.height));
    // Too small a window still shows the canvas at 1:1, cut, rather than nothing.
    int scale = std::max(1, engine::Upscaler::fitScale(L::CANVAS_WIDTH, L::CANVAS_HEIGHT, width, height));
    engine::Sprite* sprite = _canvas->getSprite();
    sprite->setPosition(std::floor(width / 2.0f), std::floor(height / 2.0f));
    sprite->setScale(static_cast<float>(scale));
}

// The bar follows from the total time instead of growing by a step per frame, so uneven frames do
// not add up to an error. It is set before the drawing to appear in the same frame.
void DemoApplication::_update(float dt) {
    _elapsed += dt;
    if (_bar) _bar->setPercentage(L::barPercentage(_elapsed));
    _renderCanvas();
}

// The tree is visible only between these calls; left visible, it would also be drawn straight into
// the window by the director. Canvas and tree need no test, since updates are scheduled only after
// both exist.
void DemoApplication::_renderCanvas() {
    _canvas->beginWithClear(L::CANVAS_BACKGROUND);
    _main->setVisible(true);
    _canvas->visitNode(_main);
    _main->setVisible(false);
    _canvas->end();
}

void DemoApplication::_touchEnded(engine::Vec2 framePoint) {
    if (!_button || !_canvas) return;
    // Screen to canvas through the canvas sprite, then into the button's own space.
    engine::Vec2 canvasPoint = _canvas->getSprite()->convertToNodeSpace(framePoint);
    // The tree hangs on the scene and not on the canvas sprite, so the button's world coordinates
    // are canvas pixels. With the canvas enlarged three times, a touch 30 pixels from its left
    // edge arrives here as 10.
    engine::Vec2 local = _button->convertToNodeSpace(canvasPoint);
    engine::Size size = _button->getContentSize();
    // The lower bounds belong to the button, the upper ones do not: a width of 40 accepts 0 up to
    // just under 40.
    if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height) return;
    ++_taps;
    // The picture toggles with each tap rather than following the finger: odd counts show the
    // pressed frame, even ones the normal frame.
    _button->setSpriteFrame(_taps % 2 ? L::BUTTON_DOWN_FRAME : L::BUTTON_FRAME);
    _setTapText();
    engine::AudioEngine::getInstance()->play(TAP_SOUND);
}

void DemoApplication::_setTapText() {
    if (!_tapLabel) return;
    char text[32];
    // L::TAPS_TEXT is the format string and must fit the single argument _taps. Longer results are
    // cut to 31 characters plus the terminator.
    std::snprintf(text, sizeof text, L::TAPS_TEXT, _taps);
    _tapLabel->setString(text);
    _tapLabel->setPositionX(float(L::centredX(_tapLabel->getContentSize().width)));
}

// Stops frames and sound together; applicationWillEnterForeground resumes both, so the two methods
// have to stay in step.
void DemoApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseAll();
}

void DemoApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeAll();
}

void DemoApplication::applicationScreenSizeChanged(int width, int height) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Frame and design size change together to keep one unit per pixel, and only then is the
    // canvas placed, as it reads the new frame size.
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  view->getResolutionPolicy());
    _placeCanvas();
}

platform::HostedApplication createDemoApplication(const std::string& commandLine) {
    auto app = std::make_unique<DemoApplication>(commandLine);
    // The raw pointer is taken before ownership moves into hosted. Both functions below use it, so
    // they may be called only while hosted.application is alive.
    DemoApplication* demo = app.get();
    platform::HostedApplication hosted;
    hosted.application = std::move(app);
    hosted.canvasRoot = [demo] { return demo->getCanvasRoot(); };
    // Gives null as long as there is no canvas, which is made during launch.
    hosted.canvasTexture = [demo] { return demo->getCanvas() ? demo->getCanvas()->getTexture() : nullptr; };
    return hosted;
}

} // namespace demo
