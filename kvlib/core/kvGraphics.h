/*
 * Offers the current screen metrics as plain getters over cached fields, so reading them is cheap
 * and does not touch the view. The fields are written together by the private _Compute, which
 * Install and Update call. Until one of them has run with a view, orientation and aspects hold
 * their defaults, LANDSCAPE and 1.
 */
#pragma once

#include "kvlib/core/kvManager.h"

#include "engine/core/Geometry.h"

#include <functional>

namespace engine {
class Texture2D;
}

// Geometry of the screen: the frame, its safe area, orientation and aspect; viewport and
// centimetre conversions. Watches the frame every frame and re-lays out the UI on a change.
class kvGraphics : public kvManager {
public:
    enum Orientation { LANDSCAPE = 1, PORTRAIT = 2 };
    static constexpr float DEFAULT_DPI = 240;

    // Null until an instance is built; a later instance replaces an earlier one.
    static kvGraphics* Get() { return _instance; }

    kvGraphics();
    ~kvGraphics() override;

    void Install() override;
    void Update(float dt) override;

    engine::Size ViewportToScreen(engine::Size size) const;
    engine::Vec2 ViewportToScreen(engine::Vec2 point) const;
    engine::Rect ViewportToScreen(const engine::Rect& rect) const;
    engine::Size ScreenToViewport(engine::Size size) const;
    engine::Vec2 ScreenToViewport(engine::Vec2 point) const;
    engine::Rect ScreenToViewport(const engine::Rect& rect) const;

    float CentimetersToPixels(float cm) const;
    float PixelsToCentimeters(float px) const;

    // Only stored here; the next Update applies it. A size whose width is zero returns to the
    // view's real frame.
    void DEBUG_ForceResolution(engine::Size size) { _forcedSize = size; }

    // Called after a frame change; the UI service registers itself here.
    void SetResolutionChangeHandler(std::function<void()> handler) { _onResolutionChange = std::move(handler); }

    int GetOrientation() const { return _orientation; }
    bool IsLandscape() const { return _orientation == LANDSCAPE; }
    float GetAspect() const { return _aspect; }
    float GetFullAspect() const { return _fullAspect; }
    engine::Size GetScreenSize() const { return _screenSize; }
    engine::Size GetFullSize() const { return _fullSize; }
    engine::Vec2 GetScreenOrigin() const { return _screenOrigin; }
    engine::Texture2D* GetBlankTexture() const { return _blankTexture; }

private:
    void _Compute(engine::Size frameSize, const engine::Rect& safeArea);
    float _GetDPI() const;

    static kvGraphics* _instance;
    int _orientation = LANDSCAPE;
    float _aspect = 1;
    float _fullAspect = 1;
    engine::Size _screenSize;
    engine::Size _fullSize;
    engine::Vec2 _screenOrigin;
    engine::Size _forcedSize;
    // Set by Install, null before it or when loading fails. This class neither retains nor
    // releases it.
    engine::Texture2D* _blankTexture = nullptr;
    // The last measurement taken, real or forced. Update compares against this pair to detect a
    // change.
    engine::Size _lastFrameSize;
    engine::Rect _lastSafeArea;
    std::function<void()> _onResolutionChange;
};
