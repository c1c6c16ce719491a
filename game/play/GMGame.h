#pragma once

#include "game/daily/CalendarDate.h"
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
#include <string>
#include <vector>

class DNANode;
class Particles;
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
    // A move the player made on the level: counted, and kept so that a daily win can show the way it went.
    void RecordMove(const levels::Move& move) {
        AddUsed(move.kind);
        _moves.push_back(move);
    }
    // This level's moves, as "ins 0 C", "del 4", "sub 2 A", "inv 4".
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
    void _OpenEndPopup(engine::Node* content);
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
    float _musicDip = 0;
    bool _daily = false;
    CalendarDate _dailyDate;
    LevelDef _dailyLevel;
};
