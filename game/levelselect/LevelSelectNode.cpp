/*
 * Builds the pages for the packs in PackDefs::Packs once, then keeps them in step with the save
 * and the finger. init creates the nodes and calls RefreshMainNode, which shows or hides packs,
 * marks completed levels and sets up the scroll and the pager. While the node is on stage, update
 * moves the progress row with the pages and picks the lock text to show. Later code finds nodes by
 * name or tag, so creation and refresh must agree on these. The packs must be loaded before create
 * and keep their number, because the refresh indexes the stored nodes by pack.
 */
#include "game/levelselect/LevelSelectNode.h"

#include "game/canvas/PixelRenderer.h"
#include "game/progress/GamePlayData.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/sounds/Sounds.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The fallback without a renderer cuts half the width to a whole number, so a node 13 wide centred
// on 35 starts at 29 and not between two pixels.
void CenterX(engine::Node* node, float x) {
    if (PixelRenderer* renderer = PixelRenderer::Get()) {
        renderer->CenterX(node, x);
        return;
    }
    node->setPositionX(x - static_cast<float>(static_cast<int>(node->getContentSize().width) / 2));
}

kvLabel* GreyLabel(const std::string& text, float maxLineWidth = 0) {
    kvLabel* label = kvLabel::create(text, engine::TextHAlignment::LEFT, maxLineWidth);
    if (!label) {
        engine::log("level select: no label for %s", text.c_str());
        return nullptr;
    }
    label->setColor(LevelSelectNode::GREY);
    return label;
}

kvUILayoutableMenu* CreateMenu(engine::Node* parent, const std::string& name) {
    if (kvUI* ui = kvUI::Get()) return ui->CreateMenu(parent, name);
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create(name);
    parent->addChild(menu);
    return menu;
}

// The save's progress, or an empty one (nothing completed) before the save exists.
GamePlayData& Progress() {
    // Reset on each call without a save, so nothing written through the returned reference carries
    // over to the next caller.
    static GamePlayData none;
    if (SaveData::Main) return SaveData::Main->game_play_data;
    none.Reset();
    return none;
}

} // namespace

// init can refuse, so the node is handed to autorelease only after it succeeds; before that it is
// deleted directly.
LevelSelectNode* LevelSelectNode::create(engine::Node* parent, Hooks hooks) {
    auto* node = new LevelSelectNode();
    node->_hooks = std::move(hooks);
    if (!node->init(parent)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool LevelSelectNode::init(engine::Node* parent) {
    if (!parent) {
        engine::log("level select: no parent");
        return false;
    }
    setName("level_select");
    _CreateMainNode(parent);
    RefreshMainNode();
    return true;
}

void LevelSelectNode::onEnter() {
    kvUILayoutableNode::onEnter();
    scheduleUpdate();
}

void LevelSelectNode::onExit() {
    unscheduleUpdate();
    kvUILayoutableNode::onExit();
}

float LevelSelectNode::_CanvasHeight() {
    PixelRenderer* renderer = PixelRenderer::Get();
    return static_cast<float>(renderer ? renderer->GetHeight() : PixelRenderer::CANVAS_HEIGHT);
}

std::string LevelSelectNode::_Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

void LevelSelectNode::_CreateMainNode(engine::Node* parent) {
    const float H = _CanvasHeight();
    const auto& packs = PackDefs::Packs;
    const float n = static_cast<float>(packs.size());

    // The progress row and the heading hang on the parent, not on this node. update and
    // RefreshMainNode reach the row through a plain pointer, so the parent must keep it for as
    // long as this node is in use.
    _packProgress = kvUILayoutableNode::create("pack_progress");
    parent->addChild(_packProgress);
    _packProgress->setPosition({0, H - 20});

    if (kvLabel* heading = GreyLabel(_Text("select_level"))) {
        parent->addChild(heading);
        if (PixelRenderer* renderer = PixelRenderer::Get())
            renderer->CenterX(heading);
        else
            CenterX(heading, static_cast<float>(PixelRenderer::CANVAS_WIDTH) / 2);
        heading->setPositionY(H - 9);
    }

    _pages = kvUILayoutableNode::create("levels_h");
    addChild(_pages);
    _levels = kvUILayoutableNode::create("levels");
    _pages->addChild(_levels);
    // Opens scrolled to the top of the list; the scroll keeps it within its limits from there.
    _levels->setPositionY(H - 20);

    for (uint32_t i = 0; i < packs.size(); ++i) {
        const PackDef& pack = packs[i];
        // Pages run leftwards from the origin, the last pack nearest. With 3 packs the offsets are
        // -384, -256 and -128, and adding PAGE_LEFT (130) puts the last pack's first column at x 2
        // while _pages stands at 0.
        const float o = PAGE_WIDTH * (static_cast<float>(i) - n);
        // Every page opens with its own heading: a page read alone must say what its levels are.
        bool havePrevious = false;
        Difficulty previous;

        // The text hangs on _pages and not on _levels, so it moves sideways with its page but
        // stays put when the list scrolls.
        kvLabel* lock = GreyLabel(LockText(pack.levels_to_unlock), LOCK_LABEL_WIDTH);
        if (lock) {
            lock->setPosition({o + PAGE_LEFT + 15, 70});
            _pages->addChild(lock);
        }
        // Stored even when null: the index is the pack's, and GetPageInView takes the size of this
        // vector as the number of packs.
        _lockLabels.push_back(lock);

        kvUILayoutableNode* packNode = kvUILayoutableNode::create("pack_levels" + std::to_string(i));
        _levels->addChild(packNode);
        _packLevels.push_back(packNode);
        kvUILayoutableMenu* menu = CreateMenu(packNode, "menu");

        engine::Node* progress = _hooks.createProgress ? _hooks.createProgress(i) : nullptr;
        // An empty node stands in when the hook is missing or returns null. It gets the same "pp"
        // name, so updateProgress may be called with it and must cope with a plain node.
        if (!progress) progress = kvUILayoutableNode::create("comp_levels");
        progress->setName("pp" + std::to_string(i));
        _packProgress->addChild(progress);
        CenterX(progress, o + PAGE_LEFT + PAGE_MIDDLE);

        int32_t c = 0;
        float y = FIRST_ROW_Y;
        for (uint32_t j = 0; j < pack.levels.size(); ++j) {
            const LevelDef& level = pack.levels[j];
            // With 7 levels of one difficulty the heading's row is at -13 and the buttons fill -27
            // and part of -41. The next difficulty then steps to -55 for its heading and -69 for
            // its buttons. After exactly 5 levels the wrap below has already moved y and c is 0,
            // so no blank row appears.
            if (!havePrevious || !(level.diff == previous)) {
                // A heading never shares a row with the buttons before it.
                if (c != 0) y -= CELL;
                if (kvLabel* header = GreyLabel(_Text(level.diff.LocId()))) {
                    packNode->addChild(header);
                    CenterX(header, o + PAGE_LEFT + PAGE_MIDDLE);
                    header->setPositionY(y + HEADING_RAISE);
                }
                c = 0;
                y -= CELL;
            }
            havePrevious = true;
            previous = level.diff;
            // The pack and level indices are captured by value, as the loop variables are gone
            // when the button is tapped. A button that could not be made still uses up its cell.
            kvUILayoutableMenuItemSprite* button =
                CreateButton(menu, level, [this, i, j]() { _OnLevelSelected(i, j); });
            if (button) {
                button->setTag(_Tag(i, j));
                button->setPosition({o + PAGE_LEFT + CELL * static_cast<float>(c), y});
            }
            if (c == ROW_LENGTH - 1) {
                y -= CELL;
                c = 0;
            } else {
                ++c;
            }
        }
    }
}

// A count of 1 has a text of its own; all others, 0 included, are put in place of "<levels>" in
// the general text.
std::string LevelSelectNode::LockText(uint32_t more) {
    if (more == 1) return _Text("completetounlock_one");
    return kvGenerics::Replace(_Text("completetounlock"), "<levels>", std::to_string(more));
}

void LevelSelectNode::RefreshMainNode() {
    const float H = _CanvasHeight();
    const auto& packs = PackDefs::Packs;
    GamePlayData& progress = Progress();
    // The lowest button of the unlocked packs. All packs share the one scrolling node, so the
    // longest open page sets the limit for every page.
    float m = 0;
    for (uint32_t i = 0; i < packs.size(); ++i) {
        const bool locked = progress.IsPackLocked(packs[i]);
        if (_lockLabels[i]) {
            _lockLabels[i]->setVisible(locked);
            // How many more: the count goes down with every level completed anywhere.
            const uint32_t done = progress.GetNbCompletedLevels(GamePlayData::ALL_PACKS);
            const uint32_t needed = packs[i].levels_to_unlock;
            // The counts are unsigned, so the comparison keeps the difference from wrapping: 20
            // needed with 12 done shows 8, and 20 with 25 done would show 0.
            if (locked) _lockLabels[i]->setString(LockText(needed > done ? needed - done : 0));
        }
        _packLevels[i]->setVisible(!locked);
        if (!locked) {
            // Copied: the record reference may not outlive the next lookup.
            const PackSave save = progress.GetPackSave(packs[i].name);
            for (uint32_t j = 0; j < packs[i].levels.size(); ++j) {
                kvUILayoutableMenuItemSprite* button = GetButton(i, j);
                if (!button) continue;
                button->SetForceSelected(save.IsCompleted(j));
                SetLevelNumberDone(button->getChildByName("inside btn"), save.IsCompleted(j));
                SetLevelStars(button->getChildByName("inside btn"), save.GetStars(j));
                m = std::min(m, button->getPositionY());
            }
        }
        // Done for locked packs too, since their progress displays stay in the row.
        if (engine::Node* display = _packProgress->getChildByName("pp" + std::to_string(i));
            display && _hooks.updateProgress)
            _hooks.updateProgress(display);
    }

    // At height 10 - m the lowest open button stands 10 above the bottom: with m at -139 that is
    // 149. H - 20 is the top of the list, where _CreateMainNode put it. A refresh may change m by
    // opening a pack, so the current position is brought back within the new limits.
    _scroll.Init(engine::Rect(0, 0, 1, 1), _levels, {0, 10 - m}, {0, H - 20}, false, 0);
    _scroll.EnsureSwipableIsInBounds();

    const int n = static_cast<int>(packs.size());
    const uint32_t first = progress.FindFirstNotCompletedPack();
    // With every pack completed the first one is shown. The pager counts steps from the last pack,
    // so pack 0 of 3 is step 2 and pack 2 is step 0.
    const int f = first == GamePlayData::ALL_PACKS ? 0 : static_cast<int>(first);
    _pager.Init(engine::Rect(0, 0, 1, 1), _pages, n, 0, PAGE_WIDTH, n - 1 - f, SWIPE_HORIZONTAL, -1);
}

void LevelSelectNode::StopSwipe() {
    _scroll.Disable();
    _pager.Disable();
}

int LevelSelectNode::GetPageInView() const {
    const int n = static_cast<int>(_lockLabels.size());
    if (n < 1) return -1;
    // Turns the step back into a pack index, rounded to the nearest page. With 3 packs, step 1.6
    // gives 0.9 and so pack 0, while step 1.4 gives 1.1 and so pack 1.
    const int p = static_cast<int>(static_cast<float>(n - 1) - _pager.GetCurrentStepAsFloat() + 0.5f);
    return std::clamp(p, 0, n - 1);
}

void LevelSelectNode::update(float) {
    _packProgress->setPositionX(_pages->getPositionX() - 4);
    if (!_pager.GetNode() || _lockLabels.empty()) return;
    const int p = GetPageInView();
    // Opacity picks the page and visibility, set by RefreshMainNode, says whether the pack is
    // locked; a text shows only when both allow it.
    for (size_t i = 0; i < _lockLabels.size(); ++i)
        if (_lockLabels[i]) _lockLabels[i]->setOpacity(static_cast<int>(i) == p ? 255 : 0);
}

kvUILayoutableMenuItemSprite* LevelSelectNode::GetButton(uint32_t pack, uint32_t level) const {
    if (pack >= _packLevels.size()) return nullptr;
    auto* menu = _packLevels[pack]->getChildByName("menu");
    if (!menu) return nullptr;
    // The tag is pack * 1000 + level, so level index 7 of pack 2 is 2007. It stays unique only
    // while a pack has fewer than 1000 levels.
    return dynamic_cast<kvUILayoutableMenuItemSprite*>(menu->getChildByTag(_Tag(pack, level)));
}

void LevelSelectNode::_OnLevelSelected(uint32_t pack, uint32_t level) {
    PixelRenderer* renderer = PixelRenderer::Get();
    // Buttons can scroll up under the heading, where a tap must not start a level. On a canvas 128
    // high, touches above y 111 are passed on.
    if (renderer && renderer->IsTouching() &&
        renderer->GetTouch().GetLastPosition().y > _CanvasHeight() - HEADING_BAND) {
        // The finger is on the heading band: leave the tap to whatever lies below.
        renderer->SetPassThrough(true);
        return;
    }
    if (Sounds* sounds = Sounds::Get()) sounds->Play(SOUND_BTN_ADVANCE);
    if (_hooks.play)
        _hooks.play(pack, level);
    else
        engine::log("level select: nothing plays level %u of pack %u", level, pack);
}

kvUILayoutableNode* LevelSelectNode::CreateLevelNumberNode(const LevelDef& level) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("inside btn");
    if (kvLabel* label = GreyLabel(std::to_string(level.number))) {
        label->setName("number");
        // Centred on the button's face, one digit or two.
        label->setPosition({std::floor((BUTTON_SIZE - label->getContentSize().width) / 2), 4});
        node->addChild(label);
    }
    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(level.diff.Sprite());
    // The empty sprite keeps a child named "difficulty" in place when the frame is missing.
    if (!badge) badge = engine::Sprite::create();
    badge->setName("difficulty");
    badge->setColor(GREY);
    badge->setPosition({3, 3});
    node->addChild(badge);
    return node;
}

// The sprite is made the first time there are stars to show, then reused: a later call swaps its
// frame or hides it, so repeated refreshes add no further children.
void LevelSelectNode::SetLevelStars(engine::Node* numberNode, int32_t stars) {
    if (!numberNode) return;
    const std::string frame = StarsFrame(stars);
    auto* sprite = dynamic_cast<engine::Sprite*>(numberNode->getChildByName("stars"));
    if (frame.empty()) {
        if (sprite) sprite->setVisible(false);
        return;
    }
    if (!sprite) {
        sprite = engine::Sprite::createWithSpriteFrameName(frame);
        if (!sprite) return;
        sprite->setName("stars");
        sprite->setAnchorPoint({0, 0});
        numberNode->addChild(sprite);
    } else {
        sprite->setSpriteFrame(frame);
    }
    // Placed again after each change of frame, since the frames may differ in width.
    sprite->setPosition(std::floor((BUTTON_SIZE - sprite->getContentSize().width) / 2), STARS_Y);
    sprite->setVisible(true);
}

std::string LevelSelectNode::StarsFrame(int32_t stars) {
    if (stars < 1 || stars > 3) return "";
    return "stars_" + std::to_string(stars) + ".png";
}

void LevelSelectNode::SetLevelNumberDone(engine::Node* numberNode, bool done) {
    if (!numberNode) return;
    for (const char* name : {"number", "difficulty"})
        if (engine::Node* part = numberNode->getChildByName(name)) part->setColor(done ? DONE : GREY);
}

kvUILayoutableMenuItemSprite* LevelSelectNode::CreateButton(kvUILayoutableMenu* menu, const LevelDef& level,
                                                            std::function<void()> callback) {
    kvUILayoutableMenuItemSprite* button = nullptr;
    if (kvUI* ui = kvUI::Get()) {
        button = ui->CreateButton(menu, BUTTON_IMAGE, std::move(callback));
    } else {
        button = kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(
            BUTTON_IMAGE, [callback = std::move(callback)](engine::MenuItem*) {
                if (callback) callback();
            });
        if (button && menu) menu->addChild(button);
    }
    // The caller may get null: the level then has no button, GetButton returns null for it and the
    // refresh skips it.
    if (!button) {
        engine::log("level select: no %s button", BUTTON_IMAGE);
        return nullptr;
    }
    kvUILayoutableNode* number = CreateLevelNumberNode(level);
    button->addChild(number);
    button->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 13, -1.0f / 13}, number);
    return button;
}
