/*
 * Shared ground for the level select tests: a builder for small packs and a fixture that sets up
 * texts, save record and swipe handling around one screen. SetUp swaps the global pack table for
 * an empty one and points SaveData::Main at the fixture's own save. A test then fills
 * PackDefs::Packs, calls Complete as needed, and Build last. TearDown removes the nodes first and
 * restores the globals after.
 */
#pragma once

#include "game/levelselect/LevelSelectNode.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"

#include "../canvas/CanvasTestSupport.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvSwipes.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace levelselecttest {

// A pack of levels numbered from 1, each with the difficulty given.
inline PackDef MakePack(const std::string& name, const std::vector<int>& difficulties,
                        uint32_t toUnlock = 0) {
    PackDef pack;
    pack.name = name;
    pack.levels_to_unlock = toUnlock;
    for (size_t j = 0; j < difficulties.size(); ++j) {
        LevelDef level;
        level.diff = Difficulty(difficulties[j]);
        // Numbers start at 1 but ids at 0: the first level of pack "a" has number 1 and id "a_0".
        level.number = static_cast<uint32_t>(j + 1);
        level.id = name + "_" + std::to_string(j);
        pack.levels.push_back(level);
    }
    return pack;
}

// The canvas with the game's sheet, font and texts, the swipe service, a save record and the
// screen on an "ls_header" parent the way the interface places it.
class LevelSelectFixture : public canvastest::GameDataFixture {
  protected:
    static constexpr float SCREEN_X = 27, SCREEN_Y = 10;

    void SetUp() override {
        canvastest::GameDataFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here too.
        if (IsSkipped()) return;
        engine::FileUtils::getInstance()->setSearchPaths({canvastest::DataDir()});
        loc = canvastest::LoadedLoc(0);
        ASSERT_TRUE(loc);
        SaveData::SetMain(&save);
        _savedPacks = std::exchange(PackDefs::Packs, {});
        // Swipes advance just before each rendered frame, so tests call Frame to let input and
        // scrolling take effect.
        beforeRender = [this](float dt) { swipes.Update(dt); };
    }

    void TearDown() override {
        if (!IsSkipped()) {
            engine::Scheduler::getDefault()->unscheduleAllForTarget(this);
            beforeRender = nullptr;
            if (header) header->removeFromParent();
            if (screen) screen->removeFromParent();
            header = nullptr;
            screen = nullptr;
            // The drain releases the removed nodes while the texts and the save still exist.
            engine::AutoreleasePool::getInstance().drain();
            PackDefs::Packs = std::move(_savedPacks);
            // The save is a member of this fixture, so the global pointer must not outlive it.
            SaveData::Main = nullptr;
            loc.reset();
        }
        canvastest::GameDataFixture::TearDown();
        engine::FileUtils::reset();
    }

    // Builds the screen over the current pack table.
    LevelSelectNode* Build(LevelSelectNode::Hooks hooks = {}) {
        // Overwrites both pointers, so a test that builds again must remove the earlier nodes
        // first. If create fails, the header stays for TearDown.
        header = kvUILayoutableNode::create("ls_header");
        renderer->addChild(header, 0);
        screen = LevelSelectNode::create(header, std::move(hooks));
        if (!screen) return nullptr;
        renderer->addChild(screen, 0);
        screen->setPosition({SCREEN_X, SCREEN_Y});
        return screen;
    }

    // The canvas point at the middle of a node.
    static engine::Vec2 CentreOf(engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    // Pack is an index into the current table, so PackDefs::Packs has to be filled before this
    // call.
    void Complete(uint32_t pack, uint32_t level) { save.game_play_data.SetLevelCompleted(pack, level); }

    kvSwipes swipes;
    SaveData save;
    std::unique_ptr<kvLoc> loc;
    kvUILayoutableNode* header = nullptr;
    LevelSelectNode* screen = nullptr;

  private:
    std::vector<PackDef> _savedPacks;
};

} // namespace levelselecttest
