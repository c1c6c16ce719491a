#pragma once

#include "kvlib/core/kvManager.h"

#include <set>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// Short messages over the whole game about things the player cannot see otherwise (progress that
// could not be saved, levels that could not be read), in the tooltip banner. A message posted
// before the canvas, its sprites or the texts are there waits until they are.
// Text ids of the notices.
inline constexpr const char* NOTICE_SAVE_FAILED = "notice_save_failed";
inline constexpr const char* NOTICE_LEVELS_UNREADABLE = "notice_levels_unreadable";

class GameNotice : public kvManager {
  public:
    static constexpr float SHORT_TIME = 4.0f;
    // A notice that stays: the game cannot go on without what it is about.
    static constexpr float FOREVER = -1.0f;
    // Above every popup of the canvas.
    static constexpr int Z_ORDER = 1000;

    GameNotice();
    ~GameNotice() override;
    GameNotice(const GameNotice&) = delete;
    GameNotice& operator=(const GameNotice&) = delete;
    static GameNotice* Get() { return _instance; }

    // Shows the text of `textId` for `seconds` (FOREVER: until the game ends). Once per run: a
    // notice already posted is not posted again.
    void PostOnce(const std::string& textId, float seconds);
    // Through the service when there is one (the game's), else only logged.
    static void Post(const std::string& textId, float seconds);

    void Update(float dt) override;

  private:
    struct Pending {
        std::string textId;
        float seconds;
    };
    engine::Node* _Show(const Pending& notice);

    static GameNotice* _instance;
    std::vector<Pending> _pending;
    std::set<std::string> _posted;
};
