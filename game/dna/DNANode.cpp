/*
 * Draws a strand as a double helix by recomputing each row from a clock on every update. The
 * setters only store state; update advances the clock, turns the selection into row shifts and
 * arrows, and passes each row's phase and opening to _DrawRow, then places the marks. Sprites are
 * made when a row or mark is first needed and are hidden, not removed, when the strand shrinks.
 * Phases are counted in whole turns, so a phase of 1 looks the same as 0.
 */
#include "game/dna/DNANode.h"

#include "game/progress/SaveData.h"
#include "game/puzzle/LetterColors.h"

#include "kvlib/text/kvLabel.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Used when no localisation service names a font (tools, tests).
constexpr const char* FALLBACK_FONT = "fonts/eu.fnt";
constexpr engine::Color3B SELECTED_COLOR{255, 255, 255};

// The partner is the letter two places on in the enum, wrapping round at the end, so the pairs
// depend on the order in which ACTG lists its letters.
ACTG Complement(ACTG letter) {
    return static_cast<ACTG>((static_cast<int32_t>(letter) + 2) % ACTG_COUNT);
}
} // namespace

DNANode::PlayContextSource DNANode::_playContext;

void DNANode::SetPlayContextSource(PlayContextSource source) {
    _playContext = std::move(source);
}

DNANode* DNANode::create(const DNA& strand, DNALettersPos lettersPos) {
    auto* node = new DNANode();
    if (!node->_Init(strand, lettersPos)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

engine::Sprite* DNANode::_MakeSprite(const char* frameName) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    if (sprite) return sprite;
    // A missing sheet leaves an empty picture rather than a hole in the row.
    engine::log("DNANode: no sprite frame %s", frameName);
    return engine::Sprite::create();
}

bool DNANode::_Init(const DNA& strand, DNALettersPos lettersPos) {
    setName("dna");
    _dna = strand;
    _lettersPos = lettersPos;
    auto& frames = engine::SpriteFrameCache::getInstance();
    _circle3 = frames.getSpriteFrameByName("circle3.png");
    _circle5 = frames.getSpriteFrameByName("circle5.png");
    _circle7 = frames.getSpriteFrameByName("circle7.png");
    _square3 = frames.getSpriteFrameByName("square3.png");
    _lettersParent = kvNodeUtils::Node("dnaparent");
    addChild(_lettersParent);
    _firstArrow = _MakeSprite("arrow.png");
    _secondArrow = _MakeSprite("arrow.png");
    addChild(_firstArrow);
    addChild(_secondArrow);
    _firstArrow->setVisible(false);
    _secondArrow->setVisible(false);
    return true;
}

// Rows are built and placed by update, so a node just created shows no rows until it has entered
// and been updated once. The same holds for a changed strand, selection or mark: it appears at the
// next update.
void DNANode::onEnter() {
    kvUILayoutableNode::onEnter();
    scheduleUpdate();
}

void DNANode::onExit() {
    unscheduleUpdate();
    kvUILayoutableNode::onExit();
}

void DNANode::Animate(DNAAnim anim, float startTime) {
    _anim = anim;
    if (anim == DNA_ANIM_TURNING) {
        _animStart = startTime != 0 ? startTime : _clock;
    } else {
        // The next whole turn, where the helix lies flat at full width. Stopped 7 seconds in, 7 /
        // 3 + 1 is 3.33, so the stop phase is 3; row 0 gets there at 9 seconds and row 5, which
        // lags by 0.3 turns, at 9.9.
        _stopPhase = std::floor((_clock - _animStart) / TURN_TIME + 1);
    }
}

void DNANode::SetSelection(uint32_t row, Mutation kind) {
    _selection = static_cast<int32_t>(row);
    _selectionKind = kind;
}

// Rows are spaced about the node's origin with y growing upwards. For 4 rows, row 0 is at (3 - 2)
// * 6 = 6 and row 3 at -12; row 4, one past the end, gives -18, which update and _DrawMissing use
// for the place after the last letter.
int DNANode::GetY(int row, int count) {
    const double y = ((count - 1 - row) - count * 0.5) * ROW_PITCH;
    return static_cast<int>(std::trunc(y));
}

int DNANode::GetY(int row) const {
    return GetY(row, static_cast<int>(_dna.size()));
}

// Has to agree with the arrow height worked out in update, which repeats these offsets.
int DNANode::GetArrowY(int row) const {
    return GetY(row) + (_selectionKind == Mutation::INS ? 1 : -2);
}

// Measured in turns, not radians. Unlike _Phase it takes no account of the stop, the wait before a
// row starts or the animation setting.
float DNANode::AngleFromT(int row) const {
    return (_clock - _animStart) / TURN_TIME - ROW_LAG * row;
}

engine::Color3B DNANode::Color(ACTG letter, bool dark) {
    return LetterColors::Of(letter, dark, ColourBlind());
}

bool DNANode::ColourBlind() {
    return SaveData::Main && SaveData::Main->ColourBlind;
}

engine::SpriteFrame* DNANode::_RungFrame(ACTG letter) {
    if (!ColourBlind()) return _square3.get();
    engine::RefPtr<engine::SpriteFrame>& frame = _rungs[static_cast<size_t>(letter) % _rungs.size()];
    if (!frame)
        frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("rung_" + ACTGToChar(letter) +
                                                                             ".png");
    // A pattern that was not found stays null in the cache, so it is looked up again on the next
    // call while the plain rung stands in.
    return frame ? frame.get() : _square3.get();
}

// Adds at most one row per call, so rows must be asked for in order from 0, as update does. The
// reference is good only until the next call, because push_back may move the vector's storage.
DNALine& DNANode::_GetLine(size_t row) {
    if (row >= _lines.size()) {
        DNALine line;
        line.leftBead = _MakeSprite("circle3.png");
        line.rightBead = _MakeSprite("circle3.png");
        line.firstRung = _MakeSprite("square3.png");
        line.secondRung = _MakeSprite("square3.png");
        if (kvLoc::Get()) line.letter = kvLabel::create(ACTGToChar(ACTG::A));
        if (!line.letter) line.letter = kvLabel::createWithBMFont(FALLBACK_FONT, ACTGToChar(ACTG::A));
        if (!line.letter) engine::log("DNANode: no font for the letters");
        // Drawing order: rungs, then beads over them, the letter on top.
        _lettersParent->addChild(line.firstRung);
        _lettersParent->addChild(line.secondRung);
        _lettersParent->addChild(line.leftBead);
        _lettersParent->addChild(line.rightBead);
        if (line.letter) _lettersParent->addChild(line.letter);
        _lines.push_back(line);
    }
    return _lines[row];
}

// The row's place in the turn, after the animation mode and then the player's setting have had
// their say; the setting comes last and overrides the mode.
float DNANode::_Phase(int row) const {
    float phase = row * -ROW_LAG + (_clock - _animStart) / TURN_TIME;
    // Each row runs on until it reaches the stop phase itself, so the helix comes to rest from the
    // top row down.
    if (_anim == DNA_ANIM_STOPPING && phase > _stopPhase) phase = _stopPhase;
    // While turning, a row whose lag has not yet passed waits flat at 0: row 5 sets off 0.9
    // seconds of clock after row 0.
    if (_anim == DNA_ANIM_STILL || (_anim == DNA_ANIM_TURNING && phase < 0)) phase = 0;

    const PlayContext context = _playContext ? _playContext() : PlayContext();
    const int32_t setting = SaveData::Main ? SaveData::Main->Animations : SaveData::ANIMATIONS_ALL;
    // With reduced animations the helix is frozen during level play, but the interface-only
    // setting still lets it turn in the main menu. The player's strand is held at half a turn,
    // which puts its beads on the opposite sides from the other strands.
    if (context.levelPlay && setting != SaveData::ANIMATIONS_ALL &&
        (setting != SaveData::ANIMATIONS_UI_ONLY || !context.mainMenu))
        phase = context.playerStrand == this ? 0.5f : 0.0f;
    return phase;
}

namespace {
void SetColorIfChanged(engine::Node* node, const engine::Color3B& color) {
    if (!(node->getColor() == color)) node->setColor(color);
}
// A null frame leaves the sprite with the picture it has.
void SetFrameIfChanged(engine::Sprite* sprite, engine::SpriteFrame* frame) {
    if (frame && !sprite->isFrameDisplayed(frame)) sprite->setSpriteFrame(frame);
}
} // namespace

void DNANode::MarkArrival(int row, int count) {
    _arrivalRow = row;
    _arrivalCount = count;
    _arrivalLeft = count > 0 ? ARRIVAL_TIME : 0;
}

// Gives 1 for rows outside the arriving range, so they are drawn at full width. Halfway through
// the arrival t is 0.5 and the row is already 1 - 0.25 = 0.75 open.
float DNANode::ArrivalOf(int row) const {
    if (_arrivalLeft <= 0 || row < _arrivalRow || row >= _arrivalRow + _arrivalCount) return 1;
    const float t = 1 - _arrivalLeft / ARRIVAL_TIME;
    // Eased out: quick at first, settling into place.
    return 1 - (1 - t) * (1 - t);
}

void DNANode::_DrawRow(DNALine& line, ACTG letter, int y, float offset, float phase, bool selected,
                       float open) {
    // A quarter turn is added so that the bead sizes follow depth while the swing follows width.
    // At phase 0 both beads are medium and furthest apart; at 0.25, g is 0.5, the swing is 0 and
    // the large left bead passes in front of the small right one. Taking off the floor also brings
    // negative phases into 0 to 1.
    float g = phase + 0.25f;
    g -= std::floor(g);
    engine::SpriteFrame* left = g < 0.1f   ? _circle3.get()
                                : g < 0.4f ? _circle5.get()
                                : g < 0.6f ? _circle7.get()
                                : g < 0.9f ? _circle5.get()
                                           : _circle3.get();
    SetFrameIfChanged(line.leftBead, left);
    if (left == _circle7.get()) {
        SetFrameIfChanged(line.rightBead, _circle3.get());
        line.leftBead->setLocalZOrder(1);
        line.rightBead->setLocalZOrder(0);
    } else if (left == _circle3.get()) {
        SetFrameIfChanged(line.rightBead, _circle7.get());
        line.leftBead->setLocalZOrder(0);
        line.rightBead->setLocalZOrder(1);
    } else {
        SetFrameIfChanged(line.rightBead, _circle5.get());
    }

    // Goes from 15 at phase 0 to -15 at phase 0.5, where the beads have changed sides. A row that
    // is arriving has it scaled down by open, so its beads start together in the middle.
    const float swing = std::cos(-2 * std::numbers::pi_v<float> * phase) * MAX_HWIDTH * open;
    const float rowY = static_cast<float>(y);
    line.leftBead->setPosition(offset - swing - 3, rowY - 2);
    line.rightBead->setPosition(offset + swing - 3, rowY - 2);
    line.firstRung->setPosition(offset, rowY);
    line.secondRung->setPosition(offset, rowY);
    // The opposite signs mirror the two halves of the rung, and both flip with the swing, so each
    // half keeps to its own bead's side.
    line.firstRung->setScale(-swing / 3, 1);
    line.secondRung->setScale(swing / 3, 1);

    const ACTG complement = Complement(letter);
    // In the colour-blind palette each letter's rung has its own pattern of rows.
    SetFrameIfChanged(line.firstRung, _RungFrame(letter));
    SetFrameIfChanged(line.secondRung, _RungFrame(complement));
    SetColorIfChanged(line.leftBead, selected ? SELECTED_COLOR : Color(letter, false));
    SetColorIfChanged(line.rightBead, selected ? SELECTED_COLOR : Color(complement, false));
    SetColorIfChanged(line.firstRung, selected ? SELECTED_COLOR : Color(letter, true));
    SetColorIfChanged(line.secondRung, selected ? SELECTED_COLOR : Color(complement, true));

    line.leftBead->setVisible(true);
    line.rightBead->setVisible(true);
    line.firstRung->setVisible(true);
    line.secondRung->setVisible(true);

    if (!line.letter) return;
    // New labels are created with the letter A, which matches the initial shownLetter, so a first
    // row of A needs no rebuild.
    if (line.shownLetter != letter) {
        line.letter->setString(ACTGToChar(letter));
        line.shownLetter = letter;
    }
    SetColorIfChanged(line.letter, Color(letter, false));
    // Starts from the current x because neither case below sets it while the letters are hidden.
    engine::Vec2 at(line.letter->getPositionX(), rowY - 2);
    if (_lettersPos == DNA_LETTERS_LEFT) at.x = offset - MAX_HWIDTH - 7;
    if (_lettersPos == DNA_LETTERS_RIGHT) at.x = offset + MAX_HWIDTH + 5;
    line.letter->setPosition(at);
    line.letter->setVisible(_lettersPos != DNA_LETTERS_HIDDEN);
}

void DNANode::update(float dt) {
    kvUILayoutableNode::update(dt);
    // The loop below only ever shows arrows, so both must be hidden first or an old selection's
    // arrow would stay.
    _firstArrow->setVisible(false);
    _secondArrow->setVisible(false);
    _clock += _speed * dt;
    // Counts real seconds, not the clock scaled by _speed, so an arrival takes equally long at any
    // speed.
    if (_arrivalLeft > 0) _arrivalLeft = std::max(0.0f, _arrivalLeft - dt);

    const int n = static_cast<int>(_dna.size());
    const int s = _selection;
    const Mutation kind = _selectionKind;
    // Runs one step past the last letter so that a cursor at the end still gets its arrow; that
    // step draws no row.
    for (int j = 0; j <= n; ++j) {
        int y = GetY(j, n);
        bool selected = false;
        engine::Sprite* arrow = _firstArrow;
        if (s != -1) {
            switch (kind) {
            case Mutation::INV:
                selected = j == s || j == s + 1;
                if (j == s + 1) arrow = _secondArrow;
                break;
            case Mutation::INS:
                // The cursor is a gap before row s: the row above moves up a pixel and row s moves
                // down one, opening the gap by two. Both use the first arrow, and since j == s
                // comes later its position is the one that stays.
                if (j == s - 1) {
                    selected = true;
                    y += 1;
                } else if (j == s) {
                    selected = true;
                    y -= 1;
                }
                break;
            case Mutation::DEL:
            case Mutation::SUB:
                selected = j == s;
                break;
            }
        }
        float offset = 0;
        if (selected) {
            offset = kind == Mutation::INS ? 0.0f : 3.0f;
            // Taken from GetY again because y may already hold the one-pixel shift of an
            // insertion.
            const int arrowY = GetY(j, n) + (kind == Mutation::INS ? 1 : -2);
            arrow->setVisible(true);
            arrow->setPosition(offset + MAX_HWIDTH + 10, static_cast<float>(arrowY));
        }
        if (j < n) {
            DNALine& line = _GetLine(static_cast<size_t>(j));
            _DrawRow(line, _dna[static_cast<size_t>(j)], y, offset, _Phase(j), selected, ArrivalOf(j));
            _DrawKept(line, static_cast<size_t>(j) < _kept.size() && _kept[static_cast<size_t>(j)], y,
                      offset);
            _DrawDiffers(line, static_cast<size_t>(j) < _changed.size() && _changed[static_cast<size_t>(j)],
                         y, offset);
        }
    }
    _DrawMissing();

    // Rows left over from a longer strand keep their nodes for reuse, so everything in them has to
    // be hidden here, marks included.
    for (size_t i = static_cast<size_t>(n); i < _lines.size(); ++i) {
        DNALine& line = _lines[i];
        line.leftBead->setVisible(false);
        line.rightBead->setVisible(false);
        line.firstRung->setVisible(false);
        line.secondRung->setVisible(false);
        if (line.letter) line.letter->setVisible(false);
        if (line.keptMark) line.keptMark->setVisible(false);
        if (line.differsMark) line.differsMark->setVisible(false);
    }
}

void DNANode::SetDifferences(std::vector<bool> changed, std::vector<int32_t> missing) {
    _changed = std::move(changed);
    _missing = std::move(missing);
}

void DNANode::_DrawDiffers(DNALine& line, bool changed, int y, float offset) {
    // Hidden letters hide their marks too. A row that has never differed gets no sprite, but one
    // made earlier must still be updated to go out of sight.
    changed = changed && _lettersPos != DNA_LETTERS_HIDDEN;
    if (changed && !line.differsMark) {
        line.differsMark = _MakeSprite(DIFFERS_FRAME);
        line.differsMark->setName("differs");
        _lettersParent->addChild(line.differsMark);
    }
    if (!line.differsMark) return;
    line.differsMark->setVisible(changed);
    // Where the kept mark would be; the cross is centred on the letter's capitals.
    const float x =
        _lettersPos == DNA_LETTERS_LEFT ? offset - MAX_HWIDTH - KEPT_X - 1 : offset + MAX_HWIDTH + KEPT_X;
    line.differsMark->setPosition(x, static_cast<float>(y) + KEPT_Y);
}

void DNANode::_DrawMissing() {
    const int n = static_cast<int>(_dna.size());
    const bool shown = _lettersPos != DNA_LETTERS_HIDDEN;
    // Only grows: when there are fewer gaps than before, the surplus marks stay in the list and
    // the loop hides them.
    if (_missingMarks.size() < _missing.size()) _missingMarks.resize(_missing.size(), nullptr);
    for (size_t g = 0; g < _missingMarks.size(); ++g) {
        // A strand of n letters has n + 1 gaps, so g may equal n, the gap after the last letter;
        // counts beyond that are ignored.
        const bool missing = shown && g < _missing.size() && _missing[g] > 0 && static_cast<int>(g) <= n;
        // A reference to the slot, so that a newly made sprite is stored for the next update.
        engine::Sprite*& mark = _missingMarks[g];
        if (missing && !mark) {
            mark = _MakeSprite(MISSING_FRAME);
            mark->setName("missing");
            _lettersParent->addChild(mark);
        }
        if (!mark) continue;
        mark->setVisible(missing);
        // Gap g lies over row g (the row one past the end for the last gap).
        const float x =
            _lettersPos == DNA_LETTERS_LEFT ? -MAX_HWIDTH - MISSING_X - 2 : MAX_HWIDTH + MISSING_X;
        mark->setPosition(x, static_cast<float>(GetY(static_cast<int>(g), n)) + MISSING_Y);
    }
}

void DNANode::_DrawKept(DNALine& line, bool kept, int y, float offset) {
    kept = kept && _lettersPos != DNA_LETTERS_HIDDEN;
    if (kept && !line.keptMark) {
        line.keptMark = _MakeSprite(KEPT_FRAME);
        line.keptMark->setName("kept");
        _lettersParent->addChild(line.keptMark);
    }
    if (!line.keptMark) return;
    line.keptMark->setVisible(kept);
    // On the letters' side, past the letter.
    const float x =
        _lettersPos == DNA_LETTERS_LEFT ? offset - MAX_HWIDTH - KEPT_X : offset + MAX_HWIDTH + KEPT_X;
    line.keptMark->setPosition(x, static_cast<float>(y) + KEPT_Y);
}
