/*
 * Recognises a teaching level by its id and answers the interface's questions from the kind it
 * found. Setup has to run at each level load, because the answers read the _kind it leaves behind.
 * With NONE both button checks let everything through and the instructions come back empty.
 */
#include "game/tutorial/Tutorial.h"

#include "game/canvas/PixelRenderer.h"
#include "game/puzzle/LevelDef.h"

#include "kvlib/text/kvLoc.h"

namespace {
// The index here is the kind, which is compared with Mutation values, so the order must follow
// that enum.
constexpr const char* SUFFIXES[] = {"ins", "del", "sub", "inv"};

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}
} // namespace

int32_t Tutorial::KindForLevelId(const std::string& id) {
    for (int32_t kind = 0; kind < 4; ++kind)
        if (id == std::string("tuto_") + SUFFIXES[kind]) return kind;
    return NONE;
}

void Tutorial::Setup(const LevelDef& level) { _kind = KindForLevelId(level.id); }

bool Tutorial::ShowMutationButton(Mutation mutation) const {
    return !IsRunning() || static_cast<int32_t>(mutation) == _kind;
}

bool Tutorial::ShowValidButton(int32_t position) const {
    if (!IsRunning()) return true;
    const int32_t taught = _kind == static_cast<int32_t>(Mutation::INV) ? TAUGHT_POSITION_INV : TAUGHT_POSITION;
    return position == taught;
}

ACTG Tutorial::GetACTGToUse() const { return _kind == static_cast<int32_t>(Mutation::INS) ? ACTG::C : ACTG::A; }

std::string Tutorial::GetInstructions(UIMode mode, bool validShown, int32_t& y) const {
    y = 0;
    if (!IsRunning()) return {};
    const int32_t H = PixelRenderer::CANVAS_HEIGHT;
    const std::string suffix = SUFFIXES[_kind];
    if (mode == UI_MODE_CHOOSE_MUTATION) {
        y = H - 49;
        std::string text;
        // Only the DEL level puts the general help text and a blank line above its own.
        if (_kind == static_cast<int32_t>(Mutation::DEL)) text = Text("help_text") + "\n\n";
        return text + Text("tuto_" + suffix);
    }
    if (mode == UI_MODE_CHOOSE_POSITION) {
        if (validShown) {
            y = H - 52;
            return Text("tuto_valid");
        }
        y = H - 70;
        return Text("tuto_select_" + suffix);
    }
    return {};
}
