#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Mutation.h"

#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteFrame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Sprite;
} // namespace engine
class kvLabel;

// Where a strand view writes its letters.
enum DNALettersPos : int32_t { DNA_LETTERS_LEFT = 0, DNA_LETTERS_RIGHT = 1, DNA_LETTERS_HIDDEN = 2 };

// How the helix moves.
enum DNAAnim : int32_t { DNA_ANIM_STILL = 0, DNA_ANIM_TURNING = 1, DNA_ANIM_STOPPING = 2 };

// One row's nodes, all children of the letters parent.
struct DNALine {
    engine::Sprite* leftBead = nullptr;
    engine::Sprite* rightBead = nullptr;
    engine::Sprite* firstRung = nullptr;
    engine::Sprite* secondRung = nullptr;
    kvLabel* letter = nullptr;
    // Beside the letter when it already sits where the target has it; made on first use.
    engine::Sprite* keptMark = nullptr;
    // Beside the letter when the target does not have it there (after a loss); made on first use.
    engine::Sprite* differsMark = nullptr;
    // What the label shows now, so a steady frame does not rebuild it. Null when no font loaded.
    ACTG shownLetter = ACTG::A;
};

// One strand drawn as a turning pixel-art double helix: a row per letter, first letter on top, two
// beads and a two-coloured rung per row, the letter beside it, and the position cursor's arrows.
class DNANode : public kvUILayoutableNode {
  public:
    static constexpr int MAX_HWIDTH = 15;
    static constexpr int ROW_PITCH = 6;
    static constexpr float TURN_TIME = 3.0f;
    static constexpr float ROW_LAG = 0.06f;
    // Seconds a letter a move brings in takes to open out to its full rung.
    static constexpr float ARRIVAL_TIME = 0.35f;

    // What the strand view needs to know of level play, which lives above it. The defaults mean
    // "no level play": the helix always turns.
    struct PlayContext {
        bool levelPlay = false;
        bool mainMenu = false;
        const DNANode* playerStrand = nullptr;
    };
    using PlayContextSource = std::function<PlayContext()>;
    static void SetPlayContextSource(PlayContextSource source);

    // Autoreleased; null when initialisation fails.
    static DNANode* create(const DNA& strand, DNALettersPos lettersPos);

    // Turning starts at `startTime` (0: now); any other mode fixes the stop phase at the next turn.
    void Animate(DNAAnim anim, float startTime);
    // Row index; all bits set (-1) clears it.
    void SetSelection(uint32_t row, Mutation kind);

    // The rows from `row` on (`count` of them) have just come in: they open out from the middle.
    void MarkArrival(int row, int count);
    bool IsArriving() const { return _arrivalLeft > 0; }
    // How far the row has opened out, 0 to 1.
    float ArrivalOf(int row) const;

    static int GetY(int row, int count);
    int GetY(int row) const;
    int GetArrowY(int row) const;
    float AngleFromT(int row) const;
    // The letter's colour in the palette the "colour-blind" setting picks.
    static engine::Color3B Color(ACTG letter, bool dark);
    static bool ColourBlind();

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    DNA& GetDNA() { return _dna; }
    const DNA& GetDNA() const { return _dna; }
    void SetDNA(const DNA& dna) { _dna = dna; }
    // Rows whose letter already sits where the target has it get a small mark beside the letter.
    static constexpr const char* KEPT_FRAME = "kept_mark.png";
    static constexpr float KEPT_X = 10;
    static constexpr float KEPT_Y = 0;
    void SetKept(std::vector<bool> kept) { _kept = std::move(kept); }
    const std::vector<bool>& GetKept() const { return _kept; }
    // Where the strand still differs from the target: a cross beside each letter it changes or
    // removes (in the kept mark's place), and a wedge right of the marks at each gap where letters
    // are missing. Empty vectors clear them.
    static constexpr const char* DIFFERS_FRAME = "differs_mark.png";
    static constexpr const char* MISSING_FRAME = "missing_mark.png";
    static constexpr float MISSING_X = KEPT_X + 4;
    // The wedge's bottom above the row under the gap: centred on the pixel row between two letters.
    static constexpr float MISSING_Y = 3;
    void SetDifferences(std::vector<bool> changed, std::vector<int32_t> missing);
    const std::vector<bool>& GetChanged() const { return _changed; }
    const std::vector<int32_t>& GetMissing() const { return _missing; }
    void SetSpeed(float speed) { _speed = speed; }
    float GetSpeed() const { return _speed; }
    float GetClock() const { return _clock; }
    void SetClock(float clock) { _clock = clock; }
    DNAAnim GetAnimation() const { return _anim; }
    int32_t GetSelection() const { return _selection; }
    Mutation GetSelectionKind() const { return _selectionKind; }
    engine::Node* GetLettersParent() const { return _lettersParent; }
    engine::Sprite* GetFirstArrow() const { return _firstArrow; }
    engine::Sprite* GetSecondArrow() const { return _secondArrow; }
    const std::vector<DNALine>& GetLines() const { return _lines; }

  protected:
    DNANode() = default;
    bool _Init(const DNA& strand, DNALettersPos lettersPos);

  private:
    DNALine& _GetLine(size_t row);
    float _Phase(int row) const;
    void _DrawRow(DNALine& line, ACTG letter, int y, float offset, float phase, bool selected, float open);
    void _DrawKept(DNALine& line, bool kept, int y, float offset);
    void _DrawDiffers(DNALine& line, bool changed, int y, float offset);
    void _DrawMissing();
    static engine::Sprite* _MakeSprite(const char* frameName);
    // The plain rung, or the letter's patterned one in the colour-blind palette.
    engine::SpriteFrame* _RungFrame(ACTG letter);

    static PlayContextSource _playContext;

    engine::Node* _lettersParent = nullptr;
    DNA _dna;
    DNALettersPos _lettersPos = DNA_LETTERS_LEFT;
    float _clock = 0;
    float _animStart = 0;
    float _speed = 1.0f;
    float _stopPhase = 0;
    DNAAnim _anim = DNA_ANIM_STILL;
    int32_t _selection = -1;
    Mutation _selectionKind = Mutation::INS;
    int _arrivalRow = -1, _arrivalCount = 0;
    float _arrivalLeft = 0;
    engine::Sprite* _firstArrow = nullptr;
    engine::Sprite* _secondArrow = nullptr;
    std::vector<DNALine> _lines;
    std::vector<bool> _kept;
    std::vector<bool> _changed;
    std::vector<int32_t> _missing;
    // One wedge per gap, made on first use.
    std::vector<engine::Sprite*> _missingMarks;

    // The bead frames, looked up once.
    engine::RefPtr<engine::SpriteFrame> _circle3;
    engine::RefPtr<engine::SpriteFrame> _circle5;
    engine::RefPtr<engine::SpriteFrame> _circle7;
    engine::RefPtr<engine::SpriteFrame> _square3;
    std::array<engine::RefPtr<engine::SpriteFrame>, ACTG_COUNT> _rungs;
};
