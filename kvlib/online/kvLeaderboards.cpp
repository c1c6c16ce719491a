/*
 * Game services are looked up anew for every score, screen request and connection query, so
 * nothing here caches a pointer that could go stale. Callers name a board by its index into the id
 * list, and the id found there is what the services receive. Outcomes come back by board id
 * instead: the back end stores them through ReportOutcome and GetOutcome reads the last one
 * stored.
 */
#include "kvlib/online/kvLeaderboards.h"

#include "kvlib/online/kvGPG.h"

#include "engine/core/Log.h"

namespace {

kvGPGServices* Services() {
    return kvGPG::Get() ? kvGPG::Get()->GetServices() : nullptr;
}

} // namespace

kvLeaderboards* kvLeaderboards::_instance = nullptr;

kvLeaderboards::kvLeaderboards() {
    // A second instance is only logged and takes over the pointer; destroying the older one later
    // then leaves the newer one installed.
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    kvGPG::AddCallbacks(this);
}

kvLeaderboards::~kvLeaderboards() {
    kvGPG::RemoveCallbacks(this);
    if (_instance == this) _instance = nullptr;
}

void kvLeaderboards::SubmitScore(size_t index, uint64_t score) {
    if (index >= _ids.size()) return;
    if (kvGPGServices* services = Services()) services->SubmitScore(_ids[index], score);
}

void kvLeaderboards::SubmitScore(size_t index, uint64_t score, const std::vector<std::string>& moves) {
    if (index >= _ids.size()) return;
    if (kvGPGServices* services = Services()) services->SubmitScoreWithMoves(_ids[index], score, moves);
}

bool kvLeaderboards::CanSubmit() const {
    return Services() != nullptr;
}

kvScoreOutcome kvLeaderboards::GetOutcome(const std::string& board) const {
    auto found = _outcomes.find(board);
    // Uses find, not operator[], so asking about an unknown board adds no entry; the default
    // outcome has state NONE.
    return found == _outcomes.end() ? kvScoreOutcome{} : found->second;
}

void kvLeaderboards::OpenUI() {
    kvGPGServices* services = Services();
    if (!services) return;
    if (_ids.size() == 1) {
        services->ShowLeaderboardUI(_ids[0], nullptr);
    } else {
        // An empty id list also ends up here, so _ids[0] is read only when it exists.
        services->ShowAllLeaderboardsUI(nullptr);
    }
}

void kvLeaderboards::OpenUI(size_t index) {
    kvGPGServices* services = Services();
    if (!services || index >= _ids.size()) return;
    services->ShowLeaderboardUI(_ids[index], nullptr);
}

bool kvLeaderboards::IsConnected() const {
    return kvGPG::Get() && kvGPG::Get()->GetState() == kvGPGConnectionState::CONNECTED;
}
