#pragma once

#include "kvlib/core/kvManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct kvAchievement;
class kvAchievements;
class kvAchievementsData;
struct WonLevelFacts;

// The game's side of the achievements: decides with AchievementRules what is earned (at start,
// after a won level) and hands it to the services through kvAchievements. What is earned is also
// kept in the save, so that it shows offline, reaches the services again once they answer, and
// is announced by a toast only the first time.
class Achievements : public kvManager {
  public:
    static Achievements* Get() { return _instance; }

    Achievements();
    ~Achievements() override;
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;

    void Install() override;
    void Update(float dt) override;

    // Once the achievements file is read: restores the save's and catches up on the progress.
    void Start(kvAchievementsData& data);
    // The services' state has arrived (it replaces the entries' own): tell them again what the
    // save holds.
    void Loaded();
    // After a win: the progress now, and the won level's facts.
    void LevelWon(const WonLevelFacts& won);
    // The progress alone (start-up catch-up).
    void CheckAll();

    // The entries of the achievements file; empty before Start.
    std::vector<kvAchievement>& GetList();
    // Whether the save holds that achievement as earned.
    static bool IsEarned(const kvAchievement& achievement, const std::map<std::string, int32_t>& saved);
    // Ids newly announced by a toast in this run, in order.
    const std::vector<std::string>& GetAnnounced() const { return _announced; }

  private:
    // Decides and applies; the newly earned go to the save, and to a toast when `announce`.
    void _Check(const WonLevelFacts* won, bool announce);
    void _Restore();

    static Achievements* _instance;
    std::unique_ptr<kvAchievements> _service;
    kvAchievementsData* _data = nullptr;
    std::vector<std::string> _announced;
    float _clock = 0;       // seconds of this run
    float _toastFreeAt = 0; // when the last toast asked for is gone
};

// The first number of the achievement's "size" parameter ("<w>x<h>"); an empty parameter is added
// when missing; 0 when there is no number.
int _GetSizeFromParam(kvAchievement& achievement);
