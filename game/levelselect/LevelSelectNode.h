#pragma once

#include "kvlib/ui/kvSwipe.h"
#include "kvlib/ui/kvSwipeStepped.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/Color.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class kvLabel;
class kvUILayoutableMenu;
class kvUILayoutableMenuItemSprite;
struct LevelDef;

// The level selection screen: one page per pack side by side on a paged panel, each page the pack's
// level buttons in rows of five under difficulty headings on a vertical scroll, or the text saying
// how many completed levels open it. A row of per-pack progress displays on the parent follows the
// pages. Built once; refreshed from the save each time the screen shows.
class LevelSelectNode : public kvUILayoutableNode {
  public:
    // What the screen asks of the interface and of level play.
    struct Hooks {
        // The progress display of one pack (the interface's levels-completed node).
        std::function<engine::Node*(uint32_t pack)> createProgress;
        // Refreshes such a display from the save.
        std::function<void(engine::Node*)> updateProgress;
        // Starts a level.
        std::function<void(uint32_t pack, uint32_t level)> play;
    };

    static constexpr engine::Color3B GREY{194, 195, 199};
    // A completed level's number and difficulty dots: green beside the grey of open levels.
    static constexpr engine::Color3B DONE{63, 220, 120};
    static constexpr float BUTTON_SIZE = 13;
    // Distance between two pages: a whole canvas, so that a settled page shows no neighbour.
    static constexpr float PAGE_WIDTH = 128;
    // Where a page's first column starts, and the middle of its five columns, from the page's origin.
    static constexpr float PAGE_LEFT = PAGE_WIDTH + 2;
    static constexpr float PAGE_MIDDLE = 35;
    // A heading's label stands this far above its row's top line, clear of the buttons below even
    // with descenders.
    static constexpr float HEADING_RAISE = 1;
    static constexpr float CELL = 14;
    static constexpr int32_t ROW_LENGTH = 5;
    static constexpr float FIRST_ROW_Y = -13;
    static constexpr float LOCK_LABEL_WIDTH = 54;
    // Taps whose finger is in this many top pixels of the canvas belong to the heading band.
    static constexpr float HEADING_BAND = 17;
    static constexpr const char* BUTTON_IMAGE = "square_btn";

    // Autoreleased; null without a parent (which receives the heading and the progress row).
    static LevelSelectNode* create(engine::Node* parent, Hooks hooks = {});

    bool init(engine::Node* parent);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Re-reads locks and completion from the save and re-initialises both panels.
    void RefreshMainNode();
    // What a locked pack says: how many more completed levels open it.
    static std::string LockText(uint32_t more);
    void StopSwipe();

    // The level's number, centred on the button, and its difficulty badge, in grey.
    static kvUILayoutableNode* CreateLevelNumberNode(const LevelDef& level);
    // Marks a level number node as a completed level's, or as an open one's.
    static void SetLevelNumberDone(engine::Node* numberNode, bool done);
    // The stars of the level's best win as dots on the button's lower rim; none for 0.
    static constexpr float STARS_Y = 1;
    static void SetLevelStars(engine::Node* numberNode, int32_t stars);
    static std::string StarsFrame(int32_t stars);
    // A "square_btn" button holding the number node, which sinks while the button is pressed.
    static kvUILayoutableMenuItemSprite* CreateButton(kvUILayoutableMenu* menu, const LevelDef& level,
                                                      std::function<void()> callback);

    static int _Tag(uint32_t pack, uint32_t level) { return static_cast<int>(pack * 1000 + level); }

    engine::Node* GetPackProgressNode() const { return _packProgress; }
    engine::Node* GetPagesNode() const { return _pages; }
    engine::Node* GetLevelsNode() const { return _levels; }
    const std::vector<kvUILayoutableNode*>& GetPackLevelNodes() const { return _packLevels; }
    const std::vector<kvLabel*>& GetLockLabels() const { return _lockLabels; }
    kvSwipe& GetLevelScroll() { return _scroll; }
    kvSwipeStepped& GetPackPager() { return _pager; }
    // The button of a level, or null.
    kvUILayoutableMenuItemSprite* GetButton(uint32_t pack, uint32_t level) const;
    // The pack whose lock text shows for the pager's position, kept inside the packs while the
    // pages are dragged past either end; -1 without packs.
    int GetPageInView() const;

  protected:
    LevelSelectNode() = default;

  private:
    void _CreateMainNode(engine::Node* parent);
    void _OnLevelSelected(uint32_t pack, uint32_t level);
    static std::string _Text(const std::string& id);
    static float _CanvasHeight();

    kvUILayoutableNode* _packProgress = nullptr;
    kvUILayoutableNode* _pages = nullptr;
    kvUILayoutableNode* _levels = nullptr;
    std::vector<kvUILayoutableNode*> _packLevels;
    std::vector<kvLabel*> _lockLabels;
    kvSwipe _scroll;
    kvSwipeStepped _pager;
    Hooks _hooks;
};
