#pragma once

#include "kvlib/core/debug/kvDebugLog.h"
#include "kvlib/core/debug/kvDebugNavigator.h"
#include "kvlib/core/debug/kvDebugOverlay.h"
#include "kvlib/core/debug/kvDebugProfiler.h"
#include "kvlib/core/kvManager.h"

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class EventListenerKeyboard;
class EventListenerMouse;
class Node;
} // namespace engine
class kvUIPopup;

// Where the game's canvas is: its root node and where its pixels land on the screen.
struct kvDebugCanvas {
    engine::Node* root = nullptr;
    engine::Vec2 origin; // screen pixel of the canvas's bottom-left corner
    int scale = 1;       // screen pixels per canvas pixel
    int width = 0, height = 0;
};

// The developer tools. Present only in a development run (`--dev`, QUARN_DEV=1, or `--profile`),
// installed with the framework's services and updated like them; a player's run never creates it.
// Each tool opens and closes with its key; they draw over the canvas at screen resolution (see
// kvDebugOverlay) and never into it.
class kvDebug : public kvManager {
  public:
    enum Tool : int32_t {
        HELP = 0,       // F1: the keys
        NAVIGATOR = 1,  // F2: the scene tree under the canvas root
        LAYOUT = 2,     // F3: move the selected node, write the changes
        PROFILER = 3,   // F4: stage times, allocations, the graph
        DRAWING = 4,    // F5: boxes of nodes, touch targets and popups, the 8 px grid
        CAPTURE = 5,    // F6: canvas, window and scene into a time-stamped folder
        POPUP_TEST = 6, // F7: every popup in turn
        LOG = 7,        // F8: the on-screen log
        TOOL_COUNT = 8,
    };
    static constexpr const char* DEV_VARIABLE = "QUARN_DEV";
    static constexpr const char* PROFILE_VARIABLE = "QUARN_PROFILE";
    static constexpr int GRID = 8;
    static constexpr int LOG_LINES = 12;
    // Frames a popup is left to slide in before its texts are checked.
    static constexpr int POPUP_SETTLE_FRAMES = 40;
    static constexpr float MESSAGE_SECONDS = 4;

    static kvDebug* Get() { return _instance; }
    // A development run: QUARN_DEV is "1", or QUARN_PROFILE names a file.
    static bool IsWanted();
    // The class name of a service, without namespace.
    static std::string ClassNameOf(const kvManager& manager);
    static const char* ToolName(Tool tool);
    static const char* ToolKey(Tool tool);

    kvDebug();
    ~kvDebug() override;
    kvDebug(const kvDebug&) = delete;
    kvDebug& operator=(const kvDebug&) = delete;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    // Draws the open tools, after the canvas is drawn.
    void PostUpdate(float dt) override;

    void SetCanvasSource(std::function<kvDebugCanvas()> source) { _canvasSource = std::move(source); }
    // A popup the popup test opens, with representative content, in the current language.
    void AddPopupSample(const std::string& name, std::function<void()> open);
    // A line of the on-screen log from another source than the engine log.
    void Note(kvDebugLog::Kind kind, const std::string& text);

    void Toggle(Tool tool);
    bool IsOpen(Tool tool) const { return _open[tool]; }
    // A key press as the tools take it; true when a tool used it.
    bool OnKey(int keyCode);

    kvDebugNavigator& GetNavigator() { return _navigator; }
    kvDebugProfiler& GetProfiler() { return _profiler; }
    kvDebugLog& GetLog() { return _log; }
    kvDebugOverlay& GetOverlay() { return _overlay; }
    // Moves the selected node by whole canvas pixels (its current layout too, when it has one).
    void MoveSelected(int dx, int dy);
    // Writes the layout editor's changes; returns the file, empty when it could not be written.
    std::string WriteLayoutChanges();
    // Writes canvas.png, window.png and scene.json into a new time-stamped folder; returns it.
    std::string Capture();
    void NextPopup(int direction);
    // Texts of the open popup that reach past its box ("name: text"), once it has settled.
    const std::vector<std::string>& GetPopupOverflows() const { return _popupOverflows; }

  private:
    struct LayoutChange {
        engine::RefPtr<engine::Node> node;
        std::string path;
        std::string type;
        std::string layoutName; // empty: the node's own position
        engine::Vec2 before;
    };

    kvDebugCanvas _Canvas() const;
    void _Message(const std::string& text);
    void _OpenPopupSample();
    void _CheckPopupTexts();
    void _OnMouse(int kind, engine::Vec2 screen, int button);
    engine::Vec2 _ScreenToCanvas(engine::Vec2 screen) const;

    // Drawing, each adds to the overlay; panels stack from the top.
    void _Draw();
    void _Panel(const std::vector<std::string>& lines, engine::Color3B color);
    // The line in pieces that fit the screen's width less the margin.
    std::vector<std::string> _Fit(const std::string& line, float margin, const std::string& indent);
    void _DrawHelp();
    void _DrawNavigator();
    void _DrawLayout();
    void _DrawProfiler();
    void _DrawBoxes();
    void _DrawPopupTest();
    void _DrawLog();
    void _CanvasOutline(const engine::Rect& canvasBox, engine::Color4B color, float thickness = 1);
    void _DrawNodeBoxes(engine::Node* node, int depth);

    static kvDebug* _instance;

    bool _open[TOOL_COUNT] = {};
    kvDebugOverlay _overlay;
    kvDebugNavigator _navigator;
    kvDebugProfiler _profiler;
    std::string _profileFile; // the CSV file of --profile
    kvDebugLog _log;
    std::function<kvDebugCanvas()> _canvasSource;
    engine::LogSink _previousSink;
    bool _sinkInstalled = false;
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
    engine::RefPtr<engine::EventListenerMouse> _mouse;
    bool _dragging = false;
    engine::Vec2 _dragFrom;

    std::vector<LayoutChange> _layoutChanges;

    struct PopupSample {
        std::string name;
        std::function<void()> open;
    };
    std::vector<PopupSample> _popupSamples;
    size_t _popupIndex = 0;
    int _popupFrames = 0;
    std::vector<std::string> _popupOverflows;
    bool _popupReported = false;
    bool _popupWasOpen = false;
    // Popups whose tree the debug drawing has logged, while they stay open.
    std::vector<const kvUIPopup*> _popupsDrawn;

    std::string _message;
    float _messageTime = 0;
    float _top = 0;            // where the next panel goes (its top edge), screen pixels
    float _bottom = 0;         // the log and the graph grow up from here
    bool _panelsBelow = false; // this frame's panels stack up from the bottom
};
