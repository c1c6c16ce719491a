// The levels-completed display: per pack a bar and "completed/levels", or the locked text.
#include "game/ui/UI.h"

#include "game/progress/GamePlayData.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/ui/UIHelper.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/Log.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Pixels between the bar and the count after it.
constexpr float COUNT_GAP = 2;

// Null when no label could be made, so callers test it before adding it. The anchor at the
// bottom-left corner makes every position below a corner position.
kvUILayoutableLabel* GreyLabel(const std::string& text, const std::string& name) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
    if (!label) return nullptr;
    label->setName(name);
    label->setColor(UI::GREY);
    label->setAnchorPoint({0, 0});
    return label;
}

// The row's name is the pack's index in decimal, and _UpdateLevelsCompletedNode reads it back to
// find the pack: rename the row and it is no longer refreshed.
engine::Node* CreateRow(uint32_t pack) {
    kvUILayoutableNode* row = kvUILayoutableNode::create(std::to_string(pack));
    engine::Sprite* bg = engine::Sprite::createWithSpriteFrameName("level_comp_bg.png");
    engine::Sprite* fg = engine::Sprite::createWithSpriteFrameName("level_comp_fg.png");
    // The bare row is still returned, as the caller places and adds it unchecked; RefreshRow finds
    // no bar or label in it and leaves it alone.
    if (!bg || !fg) {
        engine::log("no levels-completed frames");
        return row;
    }
    bg->setName("bg");
    bg->setAnchorPoint({0, 0});
    row->addChild(bg);
    engine::ProgressTimer* bar = engine::ProgressTimer::create(fg);
    bar->setName("progress");
    bar->setAnchorPoint({0, 0});
    bar->setPosition(9, 1);
    // With the midpoint at the left edge and a change rate of 1 across and 0 up, the fill grows
    // rightwards at full height.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bg->addChild(bar);
    if (kvUILayoutableLabel* label = GreyLabel("0/0", "label")) row->addChild(label);
    if (kvUILayoutableLabel* name = GreyLabel(PackDefs::Packs[pack].name, "pack")) {
        name->setPosition(3, 1);
        row->addChild(name);
    }
    return row;
}

// Without a save no level counts as done, and a pack is locked if it asks for any levels to unlock
// it.
void RefreshRow(engine::Node* row, uint32_t pack) {
    const PackDef& def = PackDefs::Packs[pack];
    SaveData* save = SaveData::Main;
    const uint32_t completed = save ? save->game_play_data.GetNbCompletedLevels(pack) : 0;
    const bool locked = save ? save->game_play_data.IsPackLocked(def) : def.levels_to_unlock > 0;
    engine::Node* bg = row->getChildByName("bg");
    auto* bar = bg ? dynamic_cast<engine::ProgressTimer*>(bg->getChildByName("progress")) : nullptr;
    if (bar) {
        const int32_t width = static_cast<int32_t>(bar->getContentSize().width);
        const int32_t filled =
            UI::LevelsCompletedBar(completed, static_cast<uint32_t>(def.levels.size()), width);
        bar->setPercentage(UI::LevelsCompletedPercentage(filled, width));
        bar->setVisible(!locked);
    }
    // The text is set before the label is placed, since the locked case centres it by its new
    // width.
    if (auto* label = dynamic_cast<kvUILayoutableLabel*>(row->getChildByName("label"))) {
        kvLoc* loc = kvLoc::Get();
        label->setString(locked ? (loc ? loc->GetText("locked") : std::string("locked"))
                                : std::to_string(completed) + "/" + std::to_string(def.levels.size()));
        const float bgWidth = bg ? bg->getContentSize().width : 0;
        const float bgX = bg ? bg->getPositionX() : 0;
        // The count stands after the bar, clear of its green fill; "Locked" in the empty bar.
        if (locked)
            label->setPosition(bgX + std::floor((bgWidth - label->getContentSize().width) / 2) + 4, 1);
        else
            label->setPosition(bgX + bgWidth + COUNT_GAP, 1);
        UIHelper::Outline(label, UI::TEXT_RIM);
    }
}

} // namespace

int32_t UI::LevelsCompletedBar(uint32_t completed, uint32_t levels, int32_t width) {
    if (levels == 0 || width <= 0) return 0;
    // Widened to 64 bits before multiplying, so the product cannot overflow.
    int64_t filled = static_cast<int64_t>(completed) * width / levels;
    // One level done shows at least a pixel: 1 of 30 over 20 pixels divides to 0 and becomes 1. On
    // a bar one pixel wide that would already look full, so the next test takes it back to 0.
    if (filled == 0 && completed > 0) filled = 1;
    // Full only once every level of the pack is done.
    if (filled == width && completed < levels) --filled;
    return static_cast<int32_t>(filled);
}

// Aims at the middle of one of width + 1 equal slots, clear of the neighbouring fills: at width
// 20, a fill of 5 gives 5.5 * 100 / 21, about 26.2. A width of 0 gives 50, with no division by
// zero.
float UI::LevelsCompletedPercentage(int32_t filled, int32_t width) {
    return (static_cast<float>(filled) + 0.5f) * 100 / static_cast<float>(width + 1);
}

kvUILayoutableNode* UI::CreateLevelsCompletedNode(uint32_t pack, float rowHeight) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("comp_levels");
    if (!node) return nullptr;
    const uint32_t count = static_cast<uint32_t>(PackDefs::Packs.size());
    float y = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // A skipped pack does not lower y, so a single row stands at 0 whichever pack it shows.
        if (pack != GamePlayData::ALL_PACKS && pack != i) continue;
        engine::Node* row = CreateRow(i);
        row->setPositionY(y);
        node->addChild(row);
        y -= rowHeight;
    }
    // The rows come with a placeholder count; this fills them in before the node is handed out.
    _UpdateLevelsCompletedNode(node);
    return node;
}

float UI::MainMenuLevelsCompletedY(size_t packs) {
    constexpr float FIRST_ROW_Y = 92;
    // The promotion's "try our game" label ends below this.
    constexpr float LOWEST_ROW_Y = 52;
    // The last row lies packs - 1 steps under the first. With steps of 10, say, 5 packs keep the
    // first row at 92, while 7 raise it to 52 + 60 = 112.
    const float rows = packs > 0 ? static_cast<float>(packs - 1) : 0;
    return std::max(FIRST_ROW_Y, LOWEST_ROW_Y + rows * LEVELS_ROW);
}

void UI::_UpdateLevelsCompletedNode(engine::Node* node) {
    if (!node) return;
    const size_t count = PackDefs::Packs.size();
    for (engine::Node* row : node->getChildren()) {
        const std::string& name = row->getName();
        uint32_t pack = 0;
        // The whole name has to be a number below the pack count: "3" passes, while "3a" stops
        // early and "label" fails, and both are skipped.
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pack);
        if (error != std::errc() || end != name.data() + name.size() || pack >= count) continue;
        RefreshRow(row, pack);
    }
}
