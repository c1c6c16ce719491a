#pragma once

#include "game/puzzle/LetterColors.h"

#include "kvlib/core/kvGesture.h"
#include "kvlib/core/kvManager.h"
#include "kvlib/ui/kvUIPopupHost.h"

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {
class Node;
class MenuItem;
class RenderTexture;
} // namespace engine
class kvUILayoutable;

// A node and the position it had before the frame was snapped to whole canvas pixels.
struct PixelNodeSave {
    engine::RefPtr<engine::Node> node;
    engine::Vec2 position;
};

// The fixed low-resolution canvas every game element lives in. Nodes hang under the root "main",
// which the engine never draws: each frame this service snaps them to whole canvas pixels, draws
// them into an off-screen canvas shown at the largest whole scale that fits the screen, and routes
// the first finger to the buttons in the tree (the engine's own menus take no touches).
class PixelRenderer : public kvManager, public kvUIPopupHost {
  public:
    static constexpr int32_t CANVAS_WIDTH = 128;
    static constexpr int32_t CANVAS_HEIGHT = 192;
    // The root sits half a pixel in so snapped nodes fall on pixel centres.
    static constexpr float MAIN_OFFSET = 0.5f;

    static constexpr engine::Color3B LightBlue = LetterColors::LightBlue;
    static constexpr engine::Color3B DarkBlue = LetterColors::DarkBlue;
    static constexpr engine::Color3B LightRed = LetterColors::LightRed;
    static constexpr engine::Color3B DarkRed = LetterColors::DarkRed;
    static constexpr engine::Color3B LightGreen = LetterColors::LightGreen;
    static constexpr engine::Color3B DarkGreen = LetterColors::DarkGreen;
    static constexpr engine::Color3B Yellow = LetterColors::Yellow;
    static constexpr engine::Color3B Orange = LetterColors::Orange;
    // (32, 41, 83), opaque.
    static constexpr engine::Color4F BACKGROUND{0.1254902f, 0.16078432f, 0.3254902f, 1.0f};

    static PixelRenderer* Get() { return _instance; }

    // root: where "main" and the canvas go; null means the application's scene.
    explicit PixelRenderer(engine::Node* root = nullptr);
    ~PixelRenderer() override;
    PixelRenderer(const PixelRenderer&) = delete;
    PixelRenderer& operator=(const PixelRenderer&) = delete;

    void Install() override;
    void Uninstall() override;
    // Touch routing.
    void Update(float dt) override;
    // Draws the canvas, after every service has moved its nodes.
    void PostUpdate(float dt) override;
    void OnResolutionChange();

    // Adds to "main" with that z-order, anchored at the bottom-left corner.
    void addChild(engine::Node* node, int zOrder);
    // Files an "offscreen" and an "onscreen" layout in canvas pixels (flags: 0, POS_KEEP_X or
    // POS_KEEP_Y); a node without parent is added to "main" first.
    void Layout(kvUILayoutable* element, float offscreenX, float offscreenY, float onscreenX, float onscreenY,
                int32_t flags);
    // Centres horizontally on the canvas, or on x, using the whole part of the width.
    void CenterX(engine::Node* node) const;
    void CenterX(engine::Node* node, float x) const;

    // A screen point (frame pixels, bottom-left origin) in canvas pixels.
    engine::Vec2 World2Pix(engine::Vec2 screenPoint) const;
    // Nearest filtering and clamped edges on the canvas and the game's pixel-art textures.
    void SetTexParameters();

    // A button action sets this to let the routing go on to the next button under the finger.
    void SetPassThrough(bool passThrough) override { _passThrough = passThrough; }
    bool GetPassThrough() const { return _passThrough; }

    // The popups' grid is the canvas; their answers are the interface's rectangle buttons.
    int GetGridWidth() const override { return _width; }
    int GetGridHeight() const override { return _height; }
    void AddPopupNode(engine::Node* node, int zOrder) override { addChild(node, zOrder); }
    engine::Vec2 ScreenToGrid(engine::Vec2 screenPoint) const override { return World2Pix(screenPoint); }
    engine::MenuItem* CreateAnswerButton(kvUILayoutableMenu* menu, const std::string& label,
                                         std::function<void()> action) override;

    int32_t GetWidth() const { return _width; }
    int32_t GetHeight() const { return _height; }
    int GetScale() const { return _scale; }
    engine::Node* GetMain() const { return _main.get(); }
    engine::RenderTexture* GetCanvas() const { return _canvas.get(); }
    bool IsTouching() const { return _touching; }
    bool IsTouchBeganOnButton() const { return _touchBeganOnButton; }
    // The first finger with its first and last positions in canvas pixels; valid while touching.
    const kvGesture& GetTouch() const { return _touch; }

    // The scale for a screen: the smaller whole ratio of the two sides, never below 1.
    static int ComputeScale(int screenWidth, int screenHeight, int* sx = nullptr, int* sy = nullptr);

  private:
    void _SetupScreen();
    engine::Node* _Root() const;
    void _Snap(engine::Node* node);
    void _CollectItems(engine::Node* node);
    bool _IsUnderMain(const engine::Node* node) const;
    bool _IsInside(engine::MenuItem* item, engine::Vec2 canvasPoint) const;

    static PixelRenderer* _instance;

    int32_t _width = CANVAS_WIDTH;
    int32_t _height = CANVAS_HEIGHT;
    bool _passThrough = false;
    engine::RefPtr<engine::Node> _main;
    engine::RefPtr<engine::RenderTexture> _canvas;
    bool _touching = false;
    bool _touchBeganOnButton = false;
    kvGesture _touch;
    int _scale = 1;

    engine::Node* _root = nullptr;
    // Reused every frame so a steady frame allocates nothing.
    std::vector<PixelNodeSave> _saved;
    std::vector<engine::RefPtr<engine::MenuItem>> _items;
};
