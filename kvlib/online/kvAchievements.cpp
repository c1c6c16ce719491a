/*
 * Keeps the local achievement list in step with the online services. The list and the sign-in may
 * arrive in either order, so both lead to the same readiness check, and whichever comes last
 * starts the fetch. The answer is left in a mutex-protected inbox, and Update takes it from there
 * and merges it by service id. Unlocks and steps are recorded locally before they are passed on.
 */
#include "kvlib/online/kvAchievements.h"

#include "kvlib/online/kvAchievementsData.h"
#include "kvlib/online/kvGPG.h"

#include "engine/core/Log.h"

namespace {

// Null when the connection object doesn't exist or has no services; callers test for it and then
// skip the service call.
kvGPGServices* Services() {
    return kvGPG::Get() ? kvGPG::Get()->GetServices() : nullptr;
}

} // namespace

kvAchievements* kvAchievements::_instance = nullptr;

kvAchievements::kvAchievements() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    kvGPG::AddCallbacks(this);
}

kvAchievements::~kvAchievements() {
    kvGPG::RemoveCallbacks(this);
    // A newer instance may have taken over the pointer, and destroying the older one must not
    // clear it.
    if (_instance == this) _instance = nullptr;
}

void kvAchievements::SetData(kvAchievementsData* data) {
    _data = data;
    _LoadPlatformDataIfReady();
}

bool kvAchievements::IsConnected() const {
    return kvGPG::Get() && kvGPG::Get()->GetState() == kvGPGConnectionState::CONNECTED;
}

void kvAchievements::kvGPGConnected(bool, const std::string&) {
    _LoadPlatformDataIfReady();
}

void kvAchievements::Connected() {
    _LoadPlatformDataIfReady();
}

void kvAchievements::_LoadPlatformDataIfReady() {
    kvGPGServices* services = Services();
    if (!_data || !IsConnected() || !services) return;
    // The callback holds only a weak reference and never captures this, so an answer that arrives
    // after destruction finds no inbox and is dropped.
    std::weak_ptr<Inbox> inbox = _inbox;
    services->FetchAllAchievements([inbox](kvGPGStatus, std::vector<kvGPGAchievementInfo> answer) {
        if (std::shared_ptr<Inbox> held = inbox.lock()) {
            std::lock_guard<std::mutex> lock(held->mutex);
            held->answer = std::move(answer);
        }
    });
}

void kvAchievements::Update(float) {
    std::optional<std::vector<kvGPGAchievementInfo>> answer;
    {
        // The lock covers only the swap, so applying the answer and running the handler don't
        // block the services' thread. The optional tells an empty answer, which still runs the
        // handler, from no answer at all.
        std::lock_guard<std::mutex> lock(_inbox->mutex);
        answer.swap(_inbox->answer);
    }
    if (answer) _ApplyPlatformData(*answer);
}

void kvAchievements::_ApplyPlatformData(const std::vector<kvGPGAchievementInfo>& answer) {
    for (const kvGPGAchievementInfo& info : answer) {
        if (!info.Valid()) continue;
        kvAchievement* entry = _GetAchievementByPfId(info.Id());
        if (!entry) continue;
        bool incremental = info.Type() == kvGPGAchievementInfo::INCREMENTAL;
        // An entry whose kind differs from the service's is left untouched, because step counts
        // mean nothing for a standard achievement.
        if (incremental != entry->IsIncremental()) continue;
        entry->platformDataLoaded = true;
        entry->currentSteps = incremental ? info.CurrentSteps() : -1;
        entry->unlocked = info.State() == kvGPGAchievementInfo::UNLOCKED;
    }
    _PlatformDataLoaded();
}

void kvAchievements::_PlatformDataLoaded() {
    if (_onPlatformDataLoaded) _onPlatformDataLoaded();
}

// The result points into the data's vector, so it is valid only until that list is parsed again.
kvAchievement* kvAchievements::_GetAchievementByPfId(const std::string& gpId) {
    if (!_data) {
        engine::log("_GetAchievement called before initialization");
        return nullptr;
    }
    for (kvAchievement& achievement : _data->GetAchievements()) {
        if (achievement.gp_id == gpId) return &achievement;
    }
    return nullptr;
}

void kvAchievements::Unlock(kvAchievement& achievement) {
    if (achievement.IsIncremental())
        engine::log("Unlock is not for incremental achievements %s", achievement.id.c_str());
    if (achievement.unlocked) return;
    achievement.unlocked = true;
    if (kvGPGServices* services = Services()) services->UnlockAchievement(achievement.gp_id);
}

void kvAchievements::UnlockById(const std::string& id) {
    if (!_data) return;
    for (kvAchievement& achievement : _data->GetAchievements()) {
        // The loop doesn't stop at a match, so entries sharing an id are all unlocked.
        if (achievement.id == id) Unlock(achievement);
    }
}

void kvAchievements::SetSteps(kvAchievement& achievement, int32_t steps) {
    if (!achievement.IsIncremental())
        engine::log("SetSteps is only for incremental achievements %s", achievement.id.c_str());
    // Steps only rise: with 5 recorded, a call with 3 or 5 does nothing and a call with 8 is
    // stored and sent.
    if (achievement.currentSteps >= steps) return;
    achievement.currentSteps = steps;
    if (kvGPGServices* services = Services())
        services->SetAchievementStepsAtLeast(achievement.gp_id, static_cast<uint32_t>(steps < 0 ? 0 : steps));
}

void kvAchievements::OpenUI() {
    if (kvGPGServices* services = Services()) services->ShowAllAchievementsUI(nullptr);
}
