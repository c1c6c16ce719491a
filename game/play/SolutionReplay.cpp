/*
 * Runs a timed replay on a strand it shares with its owner. The constructor puts the strand back
 * to the start and builds the counter and the button; Update must then be called every frame to
 * light and make the moves. Skip makes the remaining moves in one go. Both ways end in _Finish,
 * which reports the end once, and the destructor takes the overlay off the canvas.
 */
#include "game/play/SolutionReplay.h"

#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"
#include "game/ui/UI.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include <cmath>

namespace {
// Falls back to the text's id when there is no localization object.
std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}
} // namespace

SolutionReplay::SolutionReplay(DNANode* strand, const DNA& start, std::vector<levels::Move> moves,
                               std::function<void()> onDone)
    : _strand(strand), _moves(std::move(moves)), _onDone(std::move(onDone)) {
    if (_strand) {
        _strand->SetDNA(start);
        _strand->SetSelection(static_cast<uint32_t>(-1), Mutation::DEL);
    }
    PixelRenderer* canvas = PixelRenderer::Get();
    kvUI* ui = kvUI::Get();
    // Without a canvas or UI the replay still runs and reports its end, only with no counter or
    // button; later code therefore checks _overlay and _counter for null.
    if (!canvas || !ui) return;
    _overlay = kvUILayoutableNode::create("solution");
    canvas->addChild(_overlay.get(), 20);
    _counter = kvUILayoutableLabel::create("");
    if (_counter) {
        _counter->setName("solution_step");
        _counter->setAnchorPoint({0, 0});
        _counter->setColor(UI::KEY_COLOR);
        _overlay->addChild(_counter);
    }
    _RefreshCounter(0);
    kvUILayoutableMenu* menu = ui->CreateMenu(_overlay.get(), "solution_menu");
    if (menu) {
        // The callback keeps a plain pointer to this replay, so the button must not outlive it.
        if (kvUILayoutableMenuItemSprite* skip = UI::_CreateRectangleButton(
                menu, "", Text("solution_skip"), [this] { Skip(); }, true, SKIP_WIDTH))
            skip->setName("skip");
        const float x = std::floor((PixelRenderer::CANVAS_WIDTH - SKIP_WIDTH) / 2);
        menu->setPosition(x, SKIP_Y);
    }
}

SolutionReplay::~SolutionReplay() {
    if (_overlay && _overlay->getParent()) _overlay->removeFromParent();
}

std::string SolutionReplay::CounterText(size_t shown, size_t count) {
    return Text("solution") + " " + std::to_string(shown) + "/" + std::to_string(count);
}

void SolutionReplay::_RefreshCounter(size_t made) {
    if (!_counter) return;
    _counter->setString(CounterText(made, _moves.size()));
    // Whole-pixel rounding keeps the text centred on the pixel grid: a width of 40.2 counts as 41.
    const float width = std::ceil(_counter->getContentSize().width);
    _counter->setPosition(std::floor((PixelRenderer::CANVAS_WIDTH - width) / 2), COUNTER_Y);
}

void SolutionReplay::_Apply(const levels::Move& move) {
    if (!_strand) return;
    DNA& dna = _strand->GetDNA();
    const uint32_t limit = move.kind == Mutation::INS ? static_cast<uint32_t>(dna.size())
                                                      : static_cast<uint32_t>(dna.size()) - 1;
    if (move.pos <= limit) Mutate(dna, move.kind, move.pos, move.letter);
    _strand->SetSelection(static_cast<uint32_t>(-1), Mutation::DEL);
}

void SolutionReplay::Update(float dt) {
    if (_done) return;
    _time += dt;
    if (_shown < _moves.size()) {
        const levels::Move& move = _moves[_shown];
        if (!_selected) {
            if (_strand) _strand->SetSelection(move.pos, move.kind);
            _selected = true;
        }
        // True only in the frame that crosses SELECT_TIME, so a move is made once. With frames of
        // 0.5 s, _time reads 0.5, then 1.0: the move is made at 1.0, and at 1.5 the previous time
        // is already past 0.7.
        if (_time >= SELECT_TIME && _selected && _time - dt < SELECT_TIME) {
            _Apply(move);
            // Counted as it is made, not once the next one comes up.
            _RefreshCounter(_shown + 1);
        }
        if (_time >= STEP_TIME) {
            ++_shown;
            // Time beyond STEP_TIME is dropped, so one long frame makes at most one move.
            _time = 0;
            _selected = false;
        }
        return;
    }
    // Reached once every move has been shown; an empty list comes straight here and still waits
    // END_TIME.
    if (_time >= END_TIME) _Finish();
}

void SolutionReplay::Skip() {
    if (_done) return;
    // The move on show now may already be made.
    if (_shown < _moves.size() && _selected && _time >= SELECT_TIME) ++_shown;
    // Order matters: each position refers to the strand as the moves before it left it.
    for (; _shown < _moves.size(); ++_shown)
        _Apply(_moves[_shown]);
    _RefreshCounter(_shown);
    _Finish();
}

void SolutionReplay::_Finish() {
    if (_done) return;
    // Set before the callback, so an Update or Skip made from inside it returns at once.
    _done = true;
    // Only hidden here, since Skip may be running from this overlay's own button.
    if (_overlay) _overlay->setVisible(false);
    if (_onDone) _onDone();
}
