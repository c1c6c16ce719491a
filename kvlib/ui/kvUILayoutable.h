#pragma once

#include "kvlib/ui/actions/kvTween.h"
#include "kvlib/ui/actions/kvUIPosition.h"
#include "kvlib/ui/kvResolutionChangeListener.h"
#include "kvlib/ui/kvUILayout.h"

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <map>
#include <string>

namespace engine {
class Node;
class Action;
} // namespace engine

// Mix-in of nodes placed by named layouts, kept apart for the horizontal and the vertical
// screen orientation. The current layout is applied when the node enters the running scene and
// on every resolution change; a tween moves the node to another named layout.
class kvUILayoutable : public kvResolutionChangeListener {
  public:
    enum TweenParam : int32_t {
        TWEEN_PARAM_NONE = 0,
        TWEEN_PARAM_SHOW = 1,   // shown when the tween starts
        TWEEN_PARAM_HIDE = 2,   // hidden when it ends
        TWEEN_PARAM_REMOVE = 3, // removed from its parent, with clean-up, when it ends
    };
    static constexpr int TWEEN_TAG = 104;
    // Scales closer than this are applied as one uniform scale.
    static constexpr float UNIFORM_SCALE_EPSILON = 0.0001f;

    // What a layout computes for the node.
    struct Placement {
        engine::Vec2 position;
        engine::Vec2 scale{1, 1};
        uint8_t alpha = 255;
    };

    kvUILayoutable() = default;
    ~kvUILayoutable() override = default;

    void OnResolutionChange() override;
    // The engine node this mix-in lays out.
    virtual engine::Node* GetNode() = 0;
    // False, doing nothing, without a current layout or while the node is not running.
    virtual bool _ApplyLayout();

    void AddLayout(kvUILayout* layout, kvOrientation orientation);
    void AddLayouts(kvUILayout* horizontal, kvUILayout* vertical);
    void RemoveLayouts();
    // Makes the layout current (not filed) and applies it.
    void SetLayout(kvUILayout* layout, kvOrientation orientation);
    // Makes the filed layouts of that name current in both orientations (null where a map has
    // none); returns the one for the screen's orientation. Applies nothing.
    kvUILayout* SetLayout(const std::string& name);
    kvUILayout* _FindLayoutByName(const std::string& name, kvOrientation orientation) const;
    kvUILayout* _GetCurrentLayout() const;
    kvUILayout* GetCurrentLayout(kvOrientation orientation) const;

    // Measures the node's box with its descendants at identity position and scale.
    void _InitNode();
    // Measures again, taking over only the width (and centre x) and/or the height (and centre y).
    void UpdateBounds(bool width, bool height);
    void ReLayout();

    void Tween(const std::string& layoutName, float duration, kvTweenType tween, float delay = 0,
               TweenParam param = TWEEN_PARAM_NONE);
    // The tween's action (tag 104), or null when the screen's orientation has no such layout.
    engine::Action* TweenAction(const std::string& layoutName, float duration, kvTweenType tween,
                                float delay = 0);
    // Linear blend of two filed layouts of the screen's orientation (t = 0 the first).
    void ApplyInterpolatedLayout(float t, const std::string& first, const std::string& second);

    // Stack the node's children vertically (only y changes) or horizontally, centred (only x).
    void AlignVertically(float spacing, kvUIPosition blockPosition, kvUIPosition childPivot);
    void AlignHorizontally(float spacing);

    // The box the node covers now, in its parent's space.
    engine::Rect ComputeLayoutedBBox();

    // Computes where a layout puts the node now; false when the node is unmeasured for a layout
    // that sizes it, in which case the placement keeps the node's position and scale.
    bool _ComputeLayout(const kvUILayout& layout, Placement& out);

    void SetReLayoutOnResolutionChange(bool relayout) { _relayout = relayout; }
    bool GetReLayoutOnResolutionChange() const { return _relayout; }
    engine::Vec2 GetCenterRatios() const { return _centerRatios; }
    engine::Size GetIdentitySize() const { return _identitySize; }
    float GetAspect() const { return _aspect; }

  protected:
    void _ApplyLayoutedPositionScaleAlpha(const Placement& placement);

  private:
    using LayoutMap = std::map<std::string, engine::RefPtr<kvUILayout>>;

    static int _ScreenOrientation();
    void _File(LayoutMap& map, engine::RefPtr<kvUILayout>& current, kvUILayout* layout,
               const std::string& name);

    engine::Vec2 _centerRatios;
    engine::Size _identitySize;
    float _aspect = 0;
    bool _relayout = true;
    engine::RefPtr<kvUILayout> _currentH;
    engine::RefPtr<kvUILayout> _currentV;
    LayoutMap _layoutsH;
    LayoutMap _layoutsV;
};
