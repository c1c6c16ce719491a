#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/online/kvGPGCbk.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What became of a score sent to a back end that ranks it (the game server).
struct kvScoreOutcome {
    enum class State { NONE, WAITING, RANKED, REFUSED };
    State state = State::NONE;
    int64_t rank = 0;
    int64_t of = 0;
    int64_t best = 0;
};

// Submits scores to the game's leaderboards, by index into their list of ids.
class kvLeaderboards : public kvManager, public kvGPGCbk {
  public:
    static kvLeaderboards* Get() { return _instance; }

    kvLeaderboards();
    ~kvLeaderboards() override;
    kvLeaderboards(const kvLeaderboards&) = delete;
    kvLeaderboards& operator=(const kvLeaderboards&) = delete;

    void InitLeaderboards(const std::vector<std::string>& ids) { _ids = ids; }
    const std::vector<std::string>& GetLeaderboards() const { return _ids; }
    // Outside the list: nothing.
    void SubmitScore(size_t index, uint64_t score);
    // With the moves that earned it (a daily level's win).
    void SubmitScore(size_t index, uint64_t score, const std::vector<std::string>& moves);
    // Set by the back end, main thread: the rank once the server answered, WAITING while it is
    // out of reach. NONE for a board nothing was reported on.
    void ReportOutcome(const std::string& board, const kvScoreOutcome& outcome) {
        _outcomes[board] = outcome;
    }
    kvScoreOutcome GetOutcome(const std::string& board) const;
    // With exactly one leaderboard its own screen, otherwise the screen of all.
    void OpenUI();
    // The screen of the one board at that index; outside the list: nothing.
    void OpenUI(size_t index);
    bool IsConnected() const;
    // Whether there are game services to give a score to (connected or not: they may queue it).
    bool CanSubmit() const;
    void kvGPGConnected(bool, const std::string&) override {}

  private:
    static kvLeaderboards* _instance;
    std::vector<std::string> _ids;
    std::map<std::string, kvScoreOutcome> _outcomes;
};
