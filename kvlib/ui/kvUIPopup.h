#pragma once

#include "kvlib/core/kvUIType.h"
#include "kvlib/ui/kvResolutionChangeListener.h"
#include "kvlib/ui/kvUIPopupButtons.h"
#include "kvlib/ui/kvUIPopupParams.h"

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class MenuItem;
class Sprite;
} // namespace engine
class kvLabel;
class kvMenuItemSprite;
class kvSwipe;
class kvUILayoutableMenu;
class kvUIPopupHost;

// The framework's modal window: a panel with an optional text, an optional caller's node and a
// row of answer buttons, sliding in over the game and out again. Popups stack, each on the next
// button layer, so only the topmost one takes touches. Answers are UI events made of the popup's
// name, a colon and the button's message; such an event closes the popup unless told otherwise.
//
// Create, set the parameters (the popup is its own parameter record), Open. A popup is opened
// once and closed once; it deletes itself when closed.
class kvUIPopup : public kvUIPopupParams, public kvResolutionChangeListener {
  public:
    static constexpr float OPEN_TIME = 0.45f;
    static constexpr float CLOSE_TIME = 0.3f;
    static engine::Color4B DEFAULT_FULLSCREEN_BG_COLOR;
    static constexpr int MAIN_Z_ORDER = 100;
    static constexpr kvUIType OPEN_EVENT_TYPE = 3;

    // Tags of node-based buttons: the content and the background images.
    static constexpr int BUTTON_CONTENT_TAG = 105;
    static constexpr int BUTTON_IMAGE_TAG = 106;
    static constexpr int BUTTON_CONTENT_ALT_TAG = 107;
    static constexpr int TAG_TOP_STRIP = 939087237;
    static constexpr int TAG_MIDDLE_STRIP = 709684165;
    static constexpr int TAG_BOTTOM_STRIP = 846434342;
    static constexpr float BUTTON_TOUCH_FACTOR = 1.4f;

    // The canvas every popup opens in; popups cannot open without one.
    static void SetHost(kvUIPopupHost* host) { _host = host; }
    static kvUIPopupHost* GetHost() { return _host; }

    static kvUIPopup* Create(const std::string& name);

    // Builds, lays out and slides the popup in; null (after deleting it) when there is no canvas.
    kvUIPopup* Open();
    // Starts closing (at once when immediate); the popup deletes itself at the end.
    void Close(bool immediate = false);
    void _RestoreDefaultParams();

    // The answer button of the canvas (or the framework's green one) sending the message.
    static engine::MenuItem* CreateButton(kvUILayoutableMenu* menu, const std::string& label,
                                          const std::string& message, int32_t btnType, kvUIType uiType);
    // A framework button: the content on a green or red background, activating the function.
    static kvMenuItemSprite* CreateButton(kvUILayoutableMenu* menu, engine::Node* content,
                                          std::function<void()> function, int32_t btnType);
    static kvMenuItemSprite* CreateButton(kvUILayoutableMenu* menu, const std::string& text,
                                          std::function<void()> function, int32_t btnType, float scale);
    // Sizes a node-based button around its content; a negative width or height is the content's.
    static void AutoLayoutButton(engine::Node* item, float width, float height);

    engine::Node* GetButtonSprite(int index) const;
    void SetVisible(bool visible);
    // The world box of the borders container, or of the panel.
    engine::Rect GetBoundingBox() const;
    // The borders' (or the panel's) box once the panel rests, in the main node's space (the grid).
    engine::Rect GetRestBox() const;
    bool IsSwipeActive() const;
    float ScaleDependingOnFontAndAspectRatio(float) const { return 1; }
    void DebugDraw() const;

    void OnResolutionChange() override;
    int GetRCLPriority() const override { return 1; }

    int GetLayer() const { return _layer; }
    bool _IsOpen() const;
    engine::Node* GetMainNode() const { return _main.get(); }
    engine::Node* GetContentNode() const { return _content.get(); }
    engine::Node* GetPanelNode() const { return _panel.get(); }
    engine::Node* GetBordersNode() const { return _borders.get(); }
    engine::Node* GetFullScreenBgNode() const { return _fullScreenBgNode.get(); }
    kvUILayoutableMenu* GetButtonsMenu() const { return _buttonsMenu; }
    engine::MenuItem* GetOutsideItem() const { return _outsideItem; }
    kvLabel* GetTextLabel() const { return _textLabel; }
    kvSwipe* GetScrollController() const { return _scroll.get(); }
    engine::Vec2 GetPanelRestPosition() const { return _panelRest; }
    engine::Vec2 GetPanelStartPosition() const { return _panelStart; }
    engine::Vec2 GetContentRestPosition() const { return _contentRest; }
    engine::Vec2 GetContentStartPosition() const { return _contentStart; }

    engine::Color4B fullScreenBgColor = DEFAULT_FULLSCREEN_BG_COLOR;

    static kvUIPopup* FindOpenedPopupByName(const std::string& name);
    static kvUIPopup* FindTopMostPopup();
    static bool IsAnyPopupOpened() { return !_opened_popups.empty(); }
    // Closes every open popup at once, one after the other, without slides.
    static void ForceCloseAllPopups();
    static const std::vector<kvUIPopup*>& GetOpenedPopups() { return _opened_popups; }

  private:
    explicit kvUIPopup(const std::string& name);
    ~kvUIPopup() override;

    void _BuildNodes();
    void _BuildBackground();
    void _OnOutsideTap();
    void _SetPopupLayout();
    void _LayoutButtons(float& y, float gap);
    void _LayoutBorders(float contentWidth, float contentHeight, float scale);
    void _LayoutScroll();
    void _LaunchTweens(bool opening);
    // Deletes the popup, taking its node out of the canvas when `remove` is set.
    void _Finish(bool remove);
    void _AddToPopupList();
    void _RemoveFromPopupList();
    static void _UpdatePopupsVisibility();
    // A node's recursive box in the main node's space.
    engine::Rect _BoxInMain(const engine::Node* node) const;

    static std::vector<kvUIPopup*> _opened_popups;
    static kvUIPopupHost* _host;

    engine::RefPtr<engine::Node> _main;
    engine::RefPtr<engine::Node> _content;
    engine::RefPtr<engine::Node> _panel;
    engine::RefPtr<engine::Node> _borders;
    engine::RefPtr<engine::Node> _fullScreenBgNode;
    kvUILayoutableMenu* _outsideMenu = nullptr; // children of _main
    engine::MenuItem* _outsideItem = nullptr;
    kvUILayoutableMenu* _buttonsMenu = nullptr;
    kvLabel* _textLabel = nullptr;
    engine::Node* _middleStrip = nullptr;
    engine::Node* _topStrip = nullptr;
    engine::Node* _bottomStrip = nullptr;
    std::unique_ptr<kvSwipe> _scroll;
    int _layer = 0;
    bool _used = false;
    bool _closing = false;
    engine::Vec2 _contentRest, _contentStart, _panelRest, _panelStart;
    int _gridWidth = 0, _gridHeight = 0;
};
