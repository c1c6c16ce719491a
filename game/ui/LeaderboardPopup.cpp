#include "game/ui/LeaderboardPopup.h"

#include "game/ui/InfoPopup.h"

#include "game/ui/UI.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupButtons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
kvUILayoutableLabel* Label(const std::string& text, const std::string& name, bool mine) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
    if (!label) return nullptr;
    label->setName(name);
    label->setAnchorPoint({0, 0});
    label->setColor(mine ? engine::Color3B::WHITE : UI::GREY);
    return label;
}

// The name cut to fit its column, with an ellipsis.
std::string Fit(const std::string& name) {
    std::string text = name;
    for (;;) {
        kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
        if (!label || label->getContentSize().width <= LeaderboardPopup::NAME_WIDTH || text.size() <= 1)
            return text;
        // Drop one character (and any UTF-8 continuation bytes before it) and add the dots.
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
        do {
            text.pop_back();
        } while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
        if (!text.empty()) text.pop_back();
        text += "...";
    }
}
} // namespace

std::vector<LeaderboardPopup::Row> LeaderboardPopup::Visible(const std::vector<Row>& rows) {
    std::vector<Row> shown(rows.begin(),
                           rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), MAX_ROWS)));
    auto mine = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.mine; });
    const bool mineShown = std::any_of(shown.begin(), shown.end(), [](const Row& row) { return row.mine; });
    if (mine != rows.end() && !mineShown) {
        shown.back() = Row{0, "...", "", false};
        shown.push_back(*mine);
    }
    return shown;
}

std::string LeaderboardPopup::FormatTime(uint64_t milliseconds) {
    const uint64_t tenths = milliseconds / 100;
    char text[32];
    std::snprintf(text, sizeof(text), "%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60),
                  static_cast<unsigned long long>(tenths % 10));
    return text;
}

kvUILayoutableNode* LeaderboardPopup::CreateNode(const std::string& title, const std::vector<Row>& rows,
                                                 const std::string& note) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("leaderboard_node");
    if (!node) return nullptr;
    float top = 0;
    if (kvUILayoutableLabel* heading = Label(title, "title", true)) {
        const float height = heading->getContentSize().height;
        heading->setPosition(std::floor(X + (WIDTH - heading->getContentSize().width) / 2), top - height);
        node->addChild(heading);
        top -= height + 3;
    }
    if (!note.empty()) {
        if (kvUILayoutableLabel* line = Label(note, "note", false)) {
            const float height = line->getContentSize().height;
            line->setPosition(std::floor(X + (WIDTH - line->getContentSize().width) / 2), top - height);
            node->addChild(line);
            top -= height + 3;
        }
    }
    kvLoc* loc = kvLoc::Get();
    if (rows.empty()) {
        if (kvUILayoutableLabel* none =
                Label(loc ? loc->GetText("leaderboard_empty") : "-", "empty", false)) {
            none->setPosition(X, top - none->getContentSize().height);
            node->addChild(none);
            top -= none->getContentSize().height + 1;
        }
    }
    size_t index = 0;
    for (const Row& row : Visible(rows)) {
        kvUILayoutableNode* line =
            kvUILayoutableNode::create(row.mine ? "mine" : "row_" + std::to_string(index));
        ++index;
        if (!line) continue;
        float height = 0;
        const std::string rank = row.rank > 0 ? std::to_string(row.rank) + "." : "";
        // The player's own row says so beside the rank.
        if (kvUILayoutableLabel* label = Label(row.mine ? ">" : "", "marker", true)) line->addChild(label);
        if (kvUILayoutableLabel* label = Label(rank, "rank", row.mine)) {
            label->setPosition(RANK_WIDTH - label->getContentSize().width, 0);
            line->addChild(label);
            height = std::max(height, label->getContentSize().height);
        }
        if (kvUILayoutableLabel* label = Label(Fit(row.name), "name", row.mine)) {
            label->setPosition(RANK_WIDTH + 3, 0);
            line->addChild(label);
            height = std::max(height, label->getContentSize().height);
        }
        if (kvUILayoutableLabel* label = Label(row.value, "value", row.mine)) {
            label->setPosition(WIDTH - label->getContentSize().width, 0);
            line->addChild(label);
            height = std::max(height, label->getContentSize().height);
        }
        line->setPosition(X, top - height);
        node->addChild(line);
        top -= height + 1;
    }
    // Laid out downwards from 0; the popup measures the node by its own box.
    for (engine::Node* child : node->getChildren())
        child->setPositionY(child->getPositionY() - top);
    node->setContentSize({2 * X + WIDTH, -top});
    return node;
}

kvUIPopup* LeaderboardPopup::Show(const std::string& title, const std::vector<Row>& rows,
                                  const std::string& note) {
    return OpenInfoPopup(NAME, CreateNode(title, rows, note));
}
