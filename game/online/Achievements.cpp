/*
 * Carries achievement progress between the save, the rules and the online service. Start supplies
 * the entries, restores what the save holds and checks the current progress; Loaded repeats both
 * steps when the platform's data arrives. Wins go through the same _Check as these catch-ups, but
 * only wins announce what is new. Until the service, the save and the entries all exist, restoring
 * and checking do nothing, so calls that come early are harmless and Start or Loaded must follow
 * to catch up.
 */
#include "game/online/Achievements.h"

#include "game/achievements/AchievementRules.h"
#include "game/daily/DailyClock.h"
#include "game/progress/SaveData.h"
#include "game/ui/AchievementToast.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/online/kvAchievement.h"
#include "kvlib/online/kvAchievements.h"
#include "kvlib/online/kvAchievementsData.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

Achievements* Achievements::_instance = nullptr;

Achievements::Achievements() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

Achievements::~Achievements() {
    // When a second instance has taken over the pointer, destroying the first leaves the second
    // registered.
    if (_instance == this) _instance = nullptr;
}

void Achievements::Install() {
    // An existing service is used as it is; only one created here is owned, and only that one is
    // updated by Update.
    if (!kvAchievements::Get()) _service = std::make_unique<kvAchievements>();
    if (kvAchievements* service = kvAchievements::Get())
        service->SetOnPlatformDataLoaded([this] { Loaded(); });
}

void Achievements::Update(float dt) {
    if (_service) _service->Update(dt);
    _clock += dt;
}

std::vector<kvAchievement>& Achievements::GetList() {
    static std::vector<kvAchievement> none;
    return _data ? _data->GetAchievements() : none;
}

// An incremental entry needs its full count: 7 saved of 10 steps is not earned, 10 is. For the
// others any positive value counts.
bool Achievements::IsEarned(const kvAchievement& achievement, const std::map<std::string, int32_t>& saved) {
    auto found = saved.find(achievement.id);
    if (found == saved.end()) return false;
    return achievement.IsIncremental() ? found->second >= achievement.steps : found->second > 0;
}

void Achievements::Start(kvAchievementsData& data) {
    _data = &data;
    if (kvAchievements* service = kvAchievements::Get()) service->SetData(&data);
    _Restore();
    CheckAll();
}

void Achievements::Loaded() {
    _Restore();
    CheckAll();
}

void Achievements::CheckAll() {
    _Check(nullptr, false);
}

void Achievements::LevelWon(const WonLevelFacts& won) {
    _Check(&won, true);
}

void Achievements::_Restore() {
    kvAchievements* service = kvAchievements::Get();
    SaveData* save = SaveData::Main;
    if (!service || !save || !_data) return;
    for (kvAchievement& achievement : GetList()) {
        auto found = save->achievements.find(achievement.id);
        if (found == save->achievements.end() || found->second <= 0) continue;
        if (achievement.IsIncremental()) {
            // The saved count may exceed the entry's steps: 12 saved for an entry of 10 is sent as
            // 10.
            service->SetSteps(achievement, std::min(found->second, achievement.steps));
        } else {
            service->Unlock(achievement);
        }
    }
}

void Achievements::_Check(const WonLevelFacts* won, bool announce) {
    kvAchievements* service = kvAchievements::Get();
    SaveData* save = SaveData::Main;
    if (!service || !save || !_data) return;
    std::vector<kvAchievement>& list = GetList();
    const ProgressFacts progress = ProgressFacts::From(save->game_play_data, save->daily);
    const std::vector<AchievementUpdate> updates = AchievementRules::Decide(list, progress, won);
    if (updates.empty()) return;
    AchievementRules::Apply(updates, list, *service);
    bool changed = false;
    for (const AchievementUpdate& update : updates) {
        for (const kvAchievement& achievement : list) {
            if (achievement.id != update.id) continue;
            // Must be read before the saved value changes, as comparing before and after is what
            // tells a new achievement from one already held.
            const bool before = IsEarned(achievement, save->achievements);
            int32_t& kept = save->achievements[achievement.id];
            const int32_t value = update.unlock ? 1 : update.steps;
            // Saved values only grow: with 7 kept, a decided 5 is neither stored nor announced.
            if (value <= kept) continue;
            kept = value;
            changed = true;
            if (!before && IsEarned(achievement, save->achievements))
                save->achievement_days[achievement.id] =
                    static_cast<int32_t>(DailyClock::Today().DayNumber());
            if (!before && IsEarned(achievement, save->achievements) && announce) {
                // One toast at a time: each waits for the one before it to be gone.
                const float delay = std::max(0.0f, _toastFreeAt - _clock);
                AchievementToast::Show(achievement, delay);
                // For two toasts at clock 10, each lasting 3 seconds, the first gets delay 0 and
                // frees the screen at 13, and the second gets delay 3 and frees it at 16.
                _toastFreeAt = _clock + delay + AchievementToast::Duration();
                _announced.push_back(achievement.id);
            }
        }
    }
    // Erased entries that never got a value stay out of the save.
    std::erase_if(save->achievements, [](const auto& entry) { return entry.second <= 0; });
    if (changed) save->SaveGame();
}

int _GetSizeFromParam(kvAchievement& achievement) {
    std::string& size = achievement.params["size"];
    std::vector<std::string> parts;
    kvGenerics::SplitWithDelim(size, 'x', parts);
    if (parts.size() != 2) engine::log("invalid param size in ach");
    if (parts.empty()) return 0;
    // strtol reports overflow only through errno and never clears it, so an old value must be
    // wiped first. The INT range is tested as well because long can be wider than int.
    errno = 0;
    long value = std::strtol(parts[0].c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}
