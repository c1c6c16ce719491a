#pragma once

#include "kvlib/core/kvContentLoader.h"
#include "kvlib/core/kvContents.h"
#include "kvlib/core/kvUIType.h"
#include "kvlib/text/kvLoc.h"

#include "engine/app/Application.h"
#include "engine/core/Geometry.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
}
class kvManager;
class kvGameMode;
class kvLoadingAnimation;

// The root object of the application: owns the services, runs them every frame, hosts one game
// mode at a time and switches modes behind a loading animation.
class kvGame : public engine::Application {
  public:
    static constexpr int GAME_MODE_TAG = 103;
    static constexpr const char* CLOSED_NOTE_ID = "closed_note";

    static kvGame* Get() { return _instance; }
    static engine::Size DefaultResolutionSize;
    static bool _googleplay_instant;
    static std::string _notification_origin;
    static float _notification_origin_delay;
    static std::string _cache_dir;
    static std::string _version_name;

    // commandLine: null on platforms without one.
    explicit kvGame(const char* commandLine);
    ~kvGame() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;

    virtual void Update(float dt);
    virtual kvGameMode* CreateGameMode(int id);
    virtual std::string GetAndroidPackage() = 0;
    virtual std::string GetGameShortName() = 0;
    virtual std::string GetGameNameLocId() = 0;
    virtual void Init();
    virtual void Term();
    virtual bool UICallback(const std::string& event, kvUIType type);

    void AddManager(kvManager* manager, bool atFront = false);
    void SetGameModeId(int id, const kvContentList* contents);
    // Ends the run: the game mode is removed once the frame's update has returned (at once outside it).
    void Quit();
    // Quits and asks the platform to start the program again in that language (a code, "fr").
    void Restart(const std::string& language);
    bool CanQuit() const { return true; }
    std::string GetGameNameLocalized();
    std::string GetPlatformShortName() const { return "and"; }

    engine::Scene* GetScene() const { return _scene; }
    const std::vector<kvManager*>& GetManagers() const { return _managers; }
    kvGameMode* GetCurrentGameMode() const { return _currentGameMode; }
    int GetCurrentGameModeId() const { return _currentGameModeId; }
    int GetRequestedGameModeId() const { return _requestedGameModeId; }
    kvContents& GetContents() { return _contents; }
    kvContentLoader& GetContentLoader() { return _contentLoader; }
    const kvContentList& GetCurrentModeContents() const { return _currentModeContents; }
    void SetLoadingAnimation(kvLoadingAnimation* animation) { _loadingAnimation = animation; }
    kvLoadingAnimation* GetLoadingAnimation() const { return _loadingAnimation; }
    const std::string& GetVersion() const { return _version; }
    const std::string& GetCommandLine() const { return _commandLine; }
    kvLoc& GetLoc() { return _loc; }

    // Reads "-r WxH" and "-instant" from a command line.
    static void ParseCommandLine(const std::string& commandLine);

    // The message bridge to the platform side (kvGamePlatform.cpp).
    static void CallToPlatform(const std::string& name, const std::string& arg);
    static void CallToPlatform(const std::string& name, const std::vector<std::string>& args);
    static void CallFromPlatform(const std::string& name, const std::vector<std::string>& args);
    static std::string FormatFromCPP(float value, int decimals);
    // Counts the notification-origin delay down; sends its analytics event when it runs out.
    static void UpdateNotificationOrigin(float dt);

  protected:
    static void _ConfigureSearchPaths(engine::Size frameSize);

  private:
    void _UpdateGameMode(float dt);
    void _LoadNextGameMode();
    void _FinishGameModeSwitch();
    void _RemoveGameMode();
    void _FinishQuit();

    static kvGame* _instance;

    engine::Scene* _scene = nullptr;
    std::vector<kvManager*> _managers;
    // "update NAME" and "post NAME" of each service, for the profiler; made only while one listens.
    std::vector<std::string> _stageNames;
    const char* _StageName(size_t index, bool post);
    int _currentGameModeId = -1;
    int _requestedGameModeId = -1;
    kvGameMode* _currentGameMode = nullptr;
    kvContents _contents;
    kvContentLoader _contentLoader;
    kvContentList _currentModeContents;
    kvContentList _nextModeContents;
    kvLoadingAnimation* _loadingAnimation = nullptr;
    kvLoc _loc;
    std::string _version;
    std::string _commandLine;
    // Nesting of Update on the stack, and a quit waiting for it to return.
    int _updateDepth = 0;
    bool _quitRequested = false;
};
