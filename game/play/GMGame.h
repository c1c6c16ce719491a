#pragma once

#include "game/daily/CalendarDate.h"
#include "game/play/HintFinder.h"
#include "game/play/MoveHistory.h"
#include "game/puzzle/LevelDef.h"
#include "game/puzzle/Move.h"
#include "game/puzzle/Mutation.h"
#include "game/tutorial/Tutorial.h"

#include "kvlib/core/kvGameMode.h"

#include "engine/core/Ref.h"

namespace engine {
class Node;
} // namespace engine

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DNANode;
class Particles;
class PlayAids;
class SolutionReplay;
class UI;
class kvUIPopup;

// The game mode everything runs in: loads levels, counts the mutations used, decides wins and
// losses and runs the chronometer.
class GMGame : public kvGameMode {
    // The popup test of the developer tools opens the end-of-level popups.
    friend struct DevPopupSamples;

  public:
    static constexpr int DNA_X_MARGIN = 20;
    static constexpr int STRAND_Y = 52;
    static constexpr float WIN_POPUP_DELAY = 2.0f;
    static constexpr float WIN_SPEED = 4.0f;

    static GMGame* Get() { return _instance; }

    GMGame();
    ~GMGame() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    bool UICallback(const std::string& event) override;
    void OnResolutionChange() override;
    void OnEnterBackground() override {}

    void Play(int32_t pack, int32_t level);
    // Today's daily level (DailyClock's day), played like any other; its win goes to the save's
    // daily record, not to a pack.
    void PlayDaily();
    bool IsDaily() const { return _daily; }
    const CalendarDate& GetDailyDate() const { return _dailyDate; }
    // The level being played: a pack's or the daily one; null when there is none.
    const LevelDef* CurrentLevel() const { return _Level(); }
    void LoadLevel();
    void UnloadLevel();
    void NextLevel();
    void RetryLevel(bool countAsFailed);

    int32_t GetAvailable(Mutation mutation) const;
    int32_t GetRemaining(Mutation mutation) const;
    void AddUsed(Mutation mutation) { ++_used[mutation]; }
    // A move of the player: the strand changes, the count of its kind is used, and it can be
    // taken back.
    void ApplyMove(Mutation mutation, uint32_t position, ACTG letter);
    // The counts left, by kind.
    levels::Budget GetRemainingBudget() const;

    // Undo and hints are offered in every level but the lessons, whose one move they would only
    // blur; not while the solution replays.
    bool OffersPlayAids() const;
    bool CanUndo() const;
    // Takes back the last move: its strand comes back and its count is free again. The
    // chronometer runs on. From the game-over screen, play resumes.
    bool Undo();
    size_t GetMovesMade() const { return _history.Size(); }
    // The next move of a shortest way on within the counts left; a hint that names a move marks
    // the level as helped.
    Hint AskHint();
    bool WasHelped() const { return _helped; }
    // Fewest moves the level's counts allow (0 when unknown).
    int32_t GetPar() const { return _par; }
    // Stars of the last win (0 before one in this level).
    int32_t GetWinStars() const { return _winStars; }
    // "7 moves, par 6" in the player's language.
    std::string MovesAgainstPar() const;

    // The game-over screen replays a shortest way from the level's start, move by move.
    bool CanShowSolution() const;
    void ShowSolution();
    bool IsShowingSolution() const;
    void SkipSolution();
    // The daily's pause popup gives the day up: a loss, then its solution.
    void GiveUp();
    SolutionReplay* GetSolutionReplay() const { return _replay.get(); }
    // This level's moves, as "ins 0 C", "del 4", "sub 2 A", "inv 4": a daily win sends the way it went.
    std::vector<std::string> GetMoves() const;
    // True when a player's strand exists and equals the target.
    bool IsSolved() const;

    UI* GetUI() const { return _ui; }
    const Tutorial& GetTutorial() const { return _tutorial; }
    kvUIPopup* GetEndPopup() const { return _endPopup; }
    DNANode* GetPlayerDNA() const { return _playerDNA.get(); }
    DNANode* GetTargetDNA() const { return _targetDNA.get(); }
    int32_t GetPackIndex() const { return _packIndex; }
    int32_t GetLevelIndex() const { return _levelIndex; }
    float GetChrono() const { return _chrono; }
    float GetWinDelay() const { return _winDelay; }
    bool IsLevelLoaded() const { return _playerDNA.get() != nullptr; }

    // Zero-padded to 3 digits: analytics names of packs and levels.
    static std::string _AnaPackName(int32_t pack);
    static std::string _AnaLevelName(int32_t level);

  private:
    void _Progression(int32_t kind) const;
    void _Win();
    void _GameOver();
    void _OpenWinPopup();
    void _OpenGameOverPopup();
    void _OpenSolutionShownPopup();
    void _ComputePar();
    void _OpenEndPopup(engine::Node* content);
    // The canvas y just above the strands' top rung.
    float _StrandsTop() const;
    std::string _DailyRankText() const;
    // The rank line follows the server's answer while the win popup is open.
    void _RefreshDailyRank();
    const struct LevelDef* _Level() const;

    static GMGame* _instance;

    std::map<Mutation, int32_t> _used;
    std::vector<levels::Move> _moves;
    engine::RefPtr<class kvUILayoutableLabel> _dailyRank;
    Tutorial _tutorial;
    kvUIPopup* _endPopup = nullptr;
    UI* _ui = nullptr;
    Particles* _particles = nullptr;
    engine::RefPtr<DNANode> _playerDNA;
    engine::RefPtr<DNANode> _targetDNA;
    int32_t _levelIndex = 0;
    int32_t _packIndex = 0;
    float _chrono = 0;
    float _winDelay = 0;
    // Frames the last move's letters have been arriving, and whether a touch came meanwhile.
    int _arrivalFrames = 0;
    bool _touchedWhileArriving = false;
    float _musicDip = 0;
    bool _daily = false;
    CalendarDate _dailyDate;
    LevelDef _dailyLevel;
    int32_t _dailyPar = 0;
    MoveHistory _history;
    bool _helped = false;
    int32_t _par = 0;
    int32_t _winStars = 0;
    PlayAids* _aids = nullptr;
    std::unique_ptr<SolutionReplay> _replay;
};
