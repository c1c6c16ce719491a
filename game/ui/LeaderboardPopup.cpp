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

// Width of a text in the primary font; negative without a font.
float Width(const std::string& text) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
    return label ? label->getContentSize().width : -1;
}

// The name cut to fit its column, with an ellipsis. Only the first MAX_NAME_LETTERS letters are
// ever laid out, and a binary search measures a few of their prefixes, so a name of any length
// costs a handful of short labels.
std::string Fit(const std::string& name, float room) {
    // Byte offsets where the letters (UTF-8 sequences) end, up to one past the limit.
    std::vector<size_t> ends;
    for (size_t at = 0; at < name.size() && ends.size() <= LeaderboardPopup::MAX_NAME_LETTERS;) {
        ++at;
        while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
            ++at;
        ends.push_back(at);
    }
    const bool whole = ends.size() <= LeaderboardPopup::MAX_NAME_LETTERS;
    if (whole) {
        const float width = Width(name);
        if (width < 0 || width <= room) return name;
    } else {
        ends.pop_back();
    }
    auto cut = [&](size_t letters) { return name.substr(0, letters ? ends[letters - 1] : 0) + "..."; };
    // The most letters that fit with the dots (none when even one is too wide). A whole name
    // that is too wide does not fit with dots either.
    size_t fits = 0, tooMany = whole ? ends.size() : ends.size() + 1;
    while (tooMany - fits > 1) {
        const size_t middle = (fits + tooMany) / 2;
        (Width(cut(middle)) <= room ? fits : tooMany) = middle;
    }
    return cut(fits);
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

float LeaderboardPopup::NameWidth(const std::string& value) {
    return WIDTH - RANK_WIDTH - GAP - std::max(0.0f, Width(value)) - SCORE_GAP;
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
        if (kvUILayoutableLabel* label = Label(Fit(row.name, NameWidth(row.value)), "name", row.mine)) {
            label->setPosition(RANK_WIDTH + GAP, 0);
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
