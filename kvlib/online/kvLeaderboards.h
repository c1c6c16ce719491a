#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/online/kvGPGCbk.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // With exactly one leaderboard its own screen, otherwise the screen of all.
    void OpenUI();
    // The screen of the one board at that index; outside the list: nothing.
    void OpenUI(size_t index);
    bool IsConnected() const;
    void kvGPGConnected(bool, const std::string&) override {}

  private:
    static kvLeaderboards* _instance;
    std::vector<std::string> _ids;
};
