/*
 * Builds the content of one achievement's page and opens it as an information popup. Show takes
 * the main save, CreateNode stacks the icon, name, goal and earned line in one column, and
 * EarnedText words the last of them from the save. The save is only read, and whether the
 * achievement is earned also decides the icon's opacity and the colour of the last line.
 */
#include "game/ui/AchievementDetail.h"

#include "game/daily/CalendarDate.h"
#include "game/online/Achievements.h"
#include "game/progress/SaveData.h"
#include "game/ui/InfoPopup.h"
#include "game/ui/UI.h"

#include "kvlib/online/kvAchievement.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/render/Sprite.h"

#include <cmath>

namespace {
// Without a text service the id itself is shown.
std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

// A missing key gives an empty string, so callers need no check of their own.
std::string Param(const kvAchievement& achievement, const char* key) {
    auto found = achievement.params.find(key);
    return found == achievement.params.end() ? std::string() : found->second;
}
} // namespace

std::string AchievementDetail::EarnedText(const kvAchievement& achievement, const SaveData& save) {
    if (!Achievements::IsEarned(achievement, save.achievements)) return Text("ach_locked");
    auto day = save.achievement_days.find(achievement.id);
    if (day == save.achievement_days.end()) return Text("ach_earned");
    const CalendarDate date = CalendarDate::FromDayNumber(day->second);
    kvLoc* loc = kvLoc::Get();
    // The formatter is handed the month less one: 12 goes in as 11.
    const std::string when = loc ? loc->FormatDateDayMon(date.day, date.month - 1) : date.Format();
    return Text("ach_earned_on") + " " + when + " " + std::to_string(date.year);
}

kvUILayoutableNode* AchievementDetail::CreateNode(const kvAchievement& achievement, const SaveData& save) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("ach_detail");
    if (!node) return nullptr;
    const bool earned = Achievements::IsEarned(achievement, save.achievements);
    float top = 0;
    // Puts a child under the previous one, with `top` falling below 0. A 16 high icon sits at -16
    // and leaves top at -19; an 8 high label then sits at -27 and leaves -30. If that were all,
    // the shift by -top at the end would move them to 14 and 3 in a node 30 high, so a GAP also
    // remains under the last child. A null child takes no room.
    auto place = [&](engine::Node* child, float x) {
        if (!child) return;
        const float height = child->getContentSize().height;
        child->setAnchorPoint({0, 0});
        child->setPosition(x, top - height);
        node->addChild(child);
        top -= height + GAP;
    };
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(Param(achievement, "icon"))) {
        icon->setName("icon");
        if (!earned) icon->setOpacity(UI::STATS_ACH_DIM);
        // Centred on the same column as the labels; the floor keeps it on whole pixels.
        place(icon, std::floor((UI::STATS_X * 2 + WIDTH - icon->getContentSize().width) / 2));
    }
    auto label = [&](const std::string& text, const char* name, engine::Color3B colour) {
        kvUILayoutableLabel* made = kvUILayoutableLabel::create(text, engine::TextHAlignment::CENTER, WIDTH);
        if (!made) return;
        made->setName(name);
        made->setColor(colour);
        place(made, std::floor(UI::STATS_X + (WIDTH - made->getContentSize().width) / 2));
    };
    label(Text(Param(achievement, "name")), "ach_name", engine::Color3B::WHITE);
    label(Text(Param(achievement, "desc")), "ach_goal", UI::GREY);
    label(EarnedText(achievement, save), "ach_when", earned ? UI::KEY_COLOR : UI::GREY);
    // Laid out downwards from 0: the popup measures the node by its own box.
    for (engine::Node* child : node->getChildren())
        child->setPositionY(child->getPositionY() - top);
    node->setContentSize({UI::STATS_X * 2 + WIDTH, -top});
    return node;
}

void AchievementDetail::Show(const kvAchievement& achievement) {
    SaveData* save = SaveData::Main;
    // With no main save there is nothing to judge the achievement by, so no popup opens.
    if (!save) return;
    // Over the achievements' page, which stays under it.
    OpenInfoPopup("ach_detail", CreateNode(achievement, *save), false);
}
