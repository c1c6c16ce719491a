/*
 * Runs the application from launch to quit. Launch prepares the view and search paths, Init builds
 * and installs the services, and the scheduler then calls Update every frame. Update first
 * advances any mode switch, then updates the services, the current mode, and the services again
 * through PostUpdate. SetGameModeId only records a request; the switch itself removes the old
 * mode, lets the content loader work over several frames if it has anything to do, and then
 * creates the new mode. A quit requested inside Update takes effect when the outermost Update
 * ends.
 */
#include "kvlib/core/kvGame.h"

#include "kvlib/ads/kvAds.h"
#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/debug/kvDebug.h"
#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvAudio.h"
#include "kvlib/core/kvConsole.h"
#include "kvlib/core/kvContent.h"
#include "kvlib/core/kvFirebase.h"
#include "kvlib/core/kvGameMode.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/core/kvLoadingAnimation.h"
#include "kvlib/core/kvManager.h"
#include "kvlib/core/kvMoreGames.h"
#include "kvlib/core/kvNet.h"
#include "kvlib/core/kvNotifications.h"
#include "kvlib/core/kvShare.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/data/kvGenericsImpl.h"
#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvLeaderboards.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvSwipes.h"
#include "kvlib/ui/kvUI.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/GLViewFactory.h"
#include "engine/core/FrameStages.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <charconv>

kvGame* kvGame::_instance = nullptr;
// Stays in force when the constructor gets a null command line. Parsing one replaces it, with
// 400x800 when there is no -r.
engine::Size kvGame::DefaultResolutionSize{1280, 720};
bool kvGame::_googleplay_instant = false;
std::string kvGame::_notification_origin;
float kvGame::_notification_origin_delay = 0;
std::string kvGame::_cache_dir;
std::string kvGame::_version_name;

kvGame::kvGame(const char* commandLine) {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    if (commandLine) {
        _commandLine = commandLine;
        ParseCommandLine(_commandLine);
    }
}

kvGame::~kvGame() {
    // The scheduled callback captures this object, so it has to be withdrawn before the object
    // goes.
    engine::Scheduler::getDefault()->unscheduleUpdate(this);
    if (_scene) _scene->release();
    if (_instance == this) _instance = nullptr;
}

namespace {
// One decimal number at the front of `text`; out-of-range or missing digits count as unreadable.
bool ReadInt(std::string_view& text, int& value) {
    const char* end = text.data() + text.size();
    // Reading stops at the first character that is not part of the number: "640x480" gives 640 and
    // leaves "x480". On failure both the value and the text stay as they were.
    auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc()) return false;
    text.remove_prefix(static_cast<size_t>(next - text.data()));
    return true;
}
} // namespace

// A part that can't be read becomes 100: "-r800x600" gives 800x600, "-r800" gives 800x100 and
// "-rx600" gives 100x100.
void kvGame::ParseCommandLine(const std::string& commandLine) {
    size_t r = commandLine.find("-r");
    if (r == std::string::npos) {
        DefaultResolutionSize = {400, 800};
    } else {
        size_t start = r + 2;
        // "-r WxH" as typed on a desktop shell reads like "-rWxH".
        if (start < commandLine.size() && commandLine[start] == ' ') {
            size_t token = commandLine.find_first_not_of(' ', start);
            // Without a digit here, as in "-r -instant", start stays on the space. The text cut
            // out below is then empty and the size becomes 100x100, so the next option is not
            // taken for a size.
            if (token != std::string::npos && commandLine[token] >= '0' && commandLine[token] <= '9')
                start = token;
        }
        size_t stop = commandLine.find(' ', start);
        std::string_view text(commandLine);
        text = text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
        int width = 100, height = 100;
        if (ReadInt(text, width)) {
            if (!text.empty() && text.front() == 'x') {
                text.remove_prefix(1);
                if (!ReadInt(text, height)) height = 100;
            }
        } else {
            width = 100;
        }
        DefaultResolutionSize = {static_cast<float>(width), static_cast<float>(height)};
    }
    // This can only turn the flag on; a command line without the option leaves the earlier value.
    if (commandLine.find("-instant") != std::string::npos) _googleplay_instant = true;
}

bool kvGame::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A view that is already set is kept, and DefaultResolutionSize then has no effect on it.
    if (!director->getOpenGLView()) {
        engine::GLView* view = engine::createGLView("kvGame", DefaultResolutionSize);
        if (!view) engine::log("no view could be created");
        director->setOpenGLView(view);
    }
    director->setAnimationInterval(1.0 / 60);
    if (engine::GLView* view = director->getOpenGLView()) {
        engine::Size frame = view->getFrameSize();
        // Design size equals frame size and the content scale is 1, so one design unit is one
        // pixel of the frame at launch.
        view->setDesignResolutionSize(frame.width, frame.height, engine::ResolutionPolicy::NO_BORDER);
        director->setContentScaleFactor(1);
        _ConfigureSearchPaths(frame);
    } else {
        _ConfigureSearchPaths({});
    }
    // Has to come before runWithScene, because Init creates the scene that is run there.
    Init();
    engine::Scheduler::getDefault()->scheduleUpdate(this, -1, false, [this](float dt) { Update(dt); });
    director->runWithScene(_scene);
    return true;
}

void kvGame::_ConfigureSearchPaths(engine::Size) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    std::string first = paths.empty() ? std::string() : paths.front();
    // Only the front path gets an "hd/" variant, placed ahead of all the others: "res/" turns into
    // "res/hd/" followed by "res/". With no paths at all, plain "hd/" is added.
    paths.insert(paths.begin(), first + "hd/");
    files->setSearchPaths(paths);
}

void kvGame::Init() {
    kvLoc::SetNumberFormatter(&kvGame::FormatFromCPP);
    _loc.SetLanguage(getCurrentLanguage());
    if (!_scene) {
        _scene = engine::Scene::create();
        // This reference keeps the scene alive until the destructor releases it.
        _scene->retain();
    }
    kvGenerics::SetGameInfo(GetGameShortName(), GetPlatformShortName(), GetAndroidPackage());
    kvGenerics::SetURLOpener([this](const std::string& url) { return openURL(url); });

    // The framework's services, in their fixed order. The developer tools exist only in a
    // development run.
    AddManager(new kvGenericsImpl);
    // The order of this list is also the order of Install, Update, PostUpdate and Uninstall, so
    // moving a line changes all four.
    AddManager(new kvConsole);
    AddManager(new kvSave);
    if (kvDebug::IsWanted()) AddManager(new kvDebug);
    AddManager(new kvUI);
    AddManager(new kvButtonLayerSelector);
    AddManager(new kvGraphics);
    AddManager(new kvAudio);
    AddManager(new kvCloudSave);
    AddManager(new kvGPG);
    AddManager(new kvInput);
    AddManager(new kvSwipes);
    AddManager(new kvFirebase);
    AddManager(new kvAnalytics);
    AddManager(new kvAds);
    AddManager(new kvNet);
    AddManager(new kvMoreGames);
    AddManager(new kvNotifications);
    AddManager(new kvShare);
    AddManager(new kvLeaderboards);

    // Re-read the length: a service may append another during its Install.
    for (size_t i = 0; i < _managers.size(); ++i)
        _managers[i]->Install();

    if (!kvGenerics::LoadFile("version", _version, KVFILE_PLAIN)) engine::log("could not load version");
}

// Takes ownership, since Term deletes what is in the list. Nothing is installed here: Init's loop
// does that for the entries it reaches.
void kvGame::AddManager(kvManager* manager, bool atFront) {
    if (!manager) {
        engine::log("invalid manager");
        return;
    }
    if (atFront) {
        _managers.insert(_managers.begin(), manager);
    } else {
        _managers.push_back(manager);
    }
}

// Each service is uninstalled and deleted before the next one is touched, so an Uninstall can't
// count on services that stand earlier in the list.
void kvGame::Term() {
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->Uninstall();
        delete _managers[i];
    }
    _managers.clear();
    delete kvGraphics::Get();
}

// Each service has two neighbouring entries: index 3 finds its update name at 6 and its post name
// at 7. The list is rebuilt when the number of services has changed, which ends the life of
// pointers returned earlier.
const char* kvGame::_StageName(size_t index, bool post) {
    if (_stageNames.size() != _managers.size() * 2) {
        _stageNames.clear();
        for (kvManager* manager : _managers) {
            const std::string name = kvDebug::ClassNameOf(*manager);
            _stageNames.push_back("update " + name);
            _stageNames.push_back("post " + name);
        }
    }
    return _stageNames[index * 2 + (post ? 1 : 0)].c_str();
}

void kvGame::Update(float dt) {
    // Stage names are only built and looked up while a listener is present, which spares ordinary
    // frames the string work.
    const bool timed = engine::getFrameStageListener() != nullptr;
    // Counts nested calls, so that an inner Update returning doesn't finish a quit while an outer
    // one is still using the mode.
    ++_updateDepth;
    {
        engine::FrameStage stage("game mode switch");
        _UpdateGameMode(dt);
    }
    // Goes by index and reads the size again each time, since an iterator would not survive a
    // service being appended during the loop.
    for (size_t i = 0; i < _managers.size(); ++i) {
        engine::FrameStage stage(timed ? _StageName(i, false) : nullptr);
        _managers[i]->Update(dt);
    }
    // A mode is updated only once it has entered the scene and installed its services. If a
    // service asked to quit earlier in this frame, the mode is skipped.
    if (_currentGameMode && _currentGameMode->IsInstalled() && !_quitRequested) {
        engine::FrameStage stage("game mode");
        _currentGameMode->Update(dt);
    }
    for (size_t i = 0; i < _managers.size(); ++i) {
        engine::FrameStage stage(timed ? _StageName(i, true) : nullptr);
        _managers[i]->PostUpdate(dt);
    }
    UpdateNotificationOrigin(dt);
    --_updateDepth;
    if (_quitRequested && _updateDepth == 0) _FinishQuit();
}

// The base class knows no modes. A game overrides this, and a null result leaves the application
// running with its services but without a mode.
kvGameMode* kvGame::CreateGameMode(int) {
    return nullptr;
}

// Returns false for an empty event and also during a switch, when no mode exists to receive it.
bool kvGame::UICallback(const std::string& event, kvUIType) {
    if (!_currentGameMode || event.empty()) return false;
    return _currentGameMode->UICallback(event);
}

std::string kvGame::GetGameNameLocalized() {
    return _loc.GetText(GetGameNameLocId());
}

void kvGame::SetGameModeId(int id, const kvContentList* contents) {
    if (contents && _contentLoader.GetState() != kvContentLoader::IDLE)
        engine::log("can't change game mode right now with contents");
    // Asking for the mode that is already current restarts it: -1 makes the two ids differ, which
    // is what _UpdateGameMode takes as a request.
    if (id == _currentGameModeId) _currentGameModeId = -1;
    // The list is copied, so the caller's may go afterwards. Null keeps the contents already
    // waiting, and the address check skips copying the list onto itself.
    if (contents && contents != &_nextModeContents) _nextModeContents = *contents;
    _requestedGameModeId = id;
}

// While the loader is busy no other switch starts. A request made in that time waits for the frame
// after the loader has gone back to idle.
void kvGame::_UpdateGameMode(float dt) {
    if (_contentLoader.GetState() != kvContentLoader::IDLE) {
        _contentLoader.Update(dt);
        if (_loadingAnimation) _loadingAnimation->Update(_contentLoader.GetPercent());
        if (_contentLoader.GetState() == kvContentLoader::DONE) _FinishGameModeSwitch();
        return;
    }
    if (_requestedGameModeId == _currentGameModeId) return;
    _LoadNextGameMode();
}

void kvGame::_LoadNextGameMode() {
    _currentGameModeId = _requestedGameModeId;
    // The loader must receive both lists before they are changed below: the old mode's contents to
    // unload, the next mode's to load.
    _contentLoader.AddToUnload(_currentModeContents);
    _contentLoader.AddToLoad(_nextModeContents);
    _currentModeContents = _nextModeContents;
    _nextModeContents.clear();
    // Kept items leave the list so that the next switch doesn't hand them to the loader for
    // unloading.
    std::erase_if(_currentModeContents, [](kvContent* content) { return content->GetKeep(); });
    // The old mode leaves the scene before the loader's next Update, so it is not drawn while its
    // contents are being unloaded.
    _RemoveGameMode();
    // With nothing to load or unload, the new mode is created in this same frame and the animation
    // never fades in.
    if (!_contentLoader.IsEmpty()) {
        _contentLoader.SetInited();
        if (_loadingAnimation) _loadingAnimation->FadeIn();
        return;
    }
    _FinishGameModeSwitch();
}

void kvGame::_RemoveGameMode() {
    if (!_currentGameMode) return;
    // Cleared before the node is removed, so that code running during the mode's exit finds no
    // current mode.
    _currentGameMode = nullptr;
    if (_scene) _scene->removeChildByTag(GAME_MODE_TAG, true);
}

void kvGame::_FinishGameModeSwitch() {
    if (_loadingAnimation) _loadingAnimation->FadeOut();
    // Idle again, which lets the next frame look for a new request.
    _contentLoader.SetState(kvContentLoader::IDLE);
    kvGameMode* mode = CreateGameMode(_currentGameModeId);
    if (!mode) {
        engine::log("no game mode for id %d", _currentGameModeId);
        return;
    }
    mode->setName("game mode");
    // The scene's reference keeps the mode alive once it is added; removing the child in
    // _RemoveGameMode gives that reference up.
    mode->autorelease();
    // Set before addChild, because entering the scene can install the mode's services, and these
    // may ask for the current mode.
    _currentGameMode = mode;
    if (_scene) _scene->addChild(mode, 0, GAME_MODE_TAG);
}

// A quit comes from a button, a key or a popup answer, which the game mode's own update is still
// running: the mode (and its interface and keyboard handler) goes once that update has returned.
void kvGame::Quit() {
    // The page or window that stays behind says so in the player's language.
    CallToPlatform("closing", _loc.GetText(CLOSED_NOTE_ID));
    _quitRequested = true;
    engine::Director::getInstance()->end();
    if (_updateDepth == 0) _FinishQuit();
}

// The platform hears "restart" first and the "closing" message from Quit second.
void kvGame::Restart(const std::string& language) {
    CallToPlatform("restart", language);
    Quit();
}

// Only the mode goes here; the services stay until Term.
void kvGame::_FinishQuit() {
    _quitRequested = false;
    _RemoveGameMode();
}

void kvGame::applicationScreenSizeChanged(int width, int height) {
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

void kvGame::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    if (kvAudio* audio = kvAudio::Get()) audio->applicationDidEnterBackground();
    // A mobile system may end a background process without further notice, so waiting events are
    // flushed now.
    if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get()) analytics->Flush();
}

void kvGame::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    if (kvAudio* audio = kvAudio::Get()) audio->applicationWillEnterForeground();
}
