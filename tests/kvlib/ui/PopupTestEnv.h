/*
 * Runs real popups in tests without the application: a game that records events, a canvas that
 * hosts popup nodes and turns touches into button presses, and a fixture that starts the UI
 * services around them. SetUp writes a font and a text table to a temporary directory before they
 * are loaded, then installs the services and makes the canvas the popup host. TearDown closes the
 * popups first and clears the shared state afterwards. A test opens popups with OpenPopup, puts
 * touches on the view and calls Frame, which advances services, routing and actions in a fixed
 * order.
 */
#pragma once

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvSwipes.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupHost.h"

#include "UITestEnv.h"
#include "UITestFrames.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Image.h"
#include "engine/render/Pixel.h"
#include "engine/render/Surface.h"
#include "engine/scene/MenuItem.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace uitest {

// The application object as the UI sees it: it records every event handed to it.
class TestGame : public kvGame {
  public:
    TestGame() : kvGame(nullptr) {}
    std::string GetAndroidPackage() override { return "test.package"; }
    std::string GetGameShortName() override { return "test"; }
    std::string GetGameNameLocId() override { return "game_name"; }
    // Stores the event and the numeric type with a slash between, "first:yes/2" for instance, so
    // tests can compare plain strings.
    bool UICallback(const std::string& event, kvUIType type) override {
        events.push_back(event + "/" + std::to_string(type));
        return handles;
    }

    std::vector<std::string> events;
    // The answer given to the caller of UICallback; false lets a test follow an event nobody
    // handles.
    bool handles = true;
};

// A 128 x 192 canvas shown 5 times larger on the screen. Every frame it anchors its nodes at
// their bottom-left corners and routes the first finger to its menu items, activating an item
// when the finger that went down over a button is lifted over it.
class TestCanvas : public kvUIPopupHost {
  public:
    // Times SCALE this is 640 x 960, exactly the fixture's screen.
    static constexpr int WIDTH = 128, HEIGHT = 192;
    static constexpr float SCALE = 5;

    explicit TestCanvas(engine::Node* parent) {
        // The parent owns the root through addChild; the canvas keeps a plain pointer, valid as
        // long as the scene holds the node.
        root = kvNodeUtils::Node("canvas");
        parent->addChild(root);
    }

    int GetGridWidth() const override { return WIDTH; }
    int GetGridHeight() const override { return HEIGHT; }
    void AddPopupNode(engine::Node* node, int zOrder) override { root->addChild(node, zOrder); }
    engine::Vec2 ScreenToGrid(engine::Vec2 screen) const override { return screen / SCALE; }
    void SetPassThrough(bool value) override { passThrough = value; }
    engine::MenuItem* CreateAnswerButton(kvUILayoutableMenu* menu, const std::string& label,
                                         std::function<void()> action) override {
        // Returns null unless a test has set answerBuilder to make the buttons itself.
        if (!answerBuilder) return nullptr;
        return answerBuilder(menu, label, std::move(action));
    }

    static engine::Vec2 ToScreen(engine::Vec2 grid) { return grid * SCALE; }

    // Handles one frame of touch input. For a tap, the first frame finds a new finger inside an
    // item and selects it, and the second finds the finger lifted over the selected item and
    // activates it.
    void Route() {
        Anchor(root);
        std::vector<engine::MenuItem*> items;
        Collect(root, items);
        kvInput* input = kvInput::Get();
        kvGesture* gesture = input ? input->GetGesture(0) : nullptr;
        if (!gesture) {
            // No finger is down, so the next press starts afresh and no item is left highlighted.
            beganOnButton = false;
            for (engine::MenuItem* item : items)
                if (item->isSelected()) item->unselected();
            return;
        }
        // The root is not scaled, so canvas pixels are also world coordinates and can go straight
        // into convertToNodeSpace.
        engine::Vec2 point = ScreenToGrid(gesture->GetLastPosition());
        for (engine::MenuItem* item : items) {
            engine::Vec2 local = item->convertToNodeSpace(point);
            engine::Size size = item->getContentSize();
            bool inside = local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height;
            // Decided only in the gesture's first frame. A finger that goes down beside the
            // buttons and slides onto one highlights it but does not activate it; one that starts
            // on a button may be lifted over another and activates that one.
            if (inside && gesture->IsNew()) beganOnButton = true;
            // True when the finger has just entered or left the item. Entering goes on to
            // activation only if the finger was lifted in this same frame; an unchanged item needs
            // the finger inside and lifted.
            if (inside != item->isSelected()) {
                if (!inside) {
                    item->unselected();
                    continue;
                }
                item->selected();
                if (!gesture->IsEnded()) continue;
            } else if (!(inside && gesture->IsEnded())) {
                continue;
            }
            // While a swipe is active the lift ends a scroll and must not press the button that
            // happens to be under it.
            if (!beganOnButton || (kvSwipes::Get() && kvSwipes::Get()->IsAnySwipeActive())) continue;
            // Cleared first, so that a true value afterwards comes from this item's own action
            // through SetPassThrough.
            passThrough = false;
            // The action may close the popup that owns the item, so a reference is held until
            // activate has returned.
            engine::RefPtr<engine::MenuItem> keep(item);
            item->activate();
            // The first activated item takes the tap unless its action let it through. Stopping
            // here also avoids the remaining plain pointers, whose items the action may have
            // removed.
            if (!passThrough) break;
        }
    }

    engine::Node* root = nullptr;
    bool passThrough = false;
    bool beganOnButton = false;
    std::function<engine::MenuItem*(kvUILayoutableMenu*, const std::string&, std::function<void()>)>
        answerBuilder;

  private:
    // Sets the corner anchor on the whole subtree; nodes added since the last frame are covered by
    // the next pass.
    static void Anchor(engine::Node* node) {
        node->setAnchorPoint({0, 0});
        for (engine::Node* child : node->getChildren())
            Anchor(child);
    }
    // Gathers items parent first, in child order. A hidden node or a disabled menu is skipped with
    // all it contains, which keeps the buttons of popups on lower layers out of reach.
    void Collect(engine::Node* node, std::vector<engine::MenuItem*>& items) {
        for (engine::Node* child : node->getChildren()) {
            if (!child->isVisible()) continue;
            if (auto* menu = dynamic_cast<kvUILayoutableMenu*>(child); menu && !menu->isEnabled()) continue;
            if (auto* item = dynamic_cast<engine::MenuItem*>(child)) items.push_back(item);
            Collect(child, items);
        }
    }
};

// The services of the UI on a 640 x 960 portrait screen, the localisation loaded from a small
// table with a test font, popup backgrounds in the sprite-frame cache, and the canvas above.
class PopupFixture : public UIFixture {
  protected:
    static constexpr float DT = 1.0f / 60;

    PopupFixture() : UIFixture(640, 960) {}

    void SetUp() override {
        // The process id and the test name keep runs side by side from sharing a directory;
        // leftovers under the same name are deleted first.
        _dir = std::filesystem::temp_directory_path() /
               ("quarn-ui-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir / "fonts");
        std::filesystem::create_directories(_dir / "loc");
        engine::FileUtils::getInstance()->setSearchPaths({_dir.string()});
        auto& textures = engine::TextureCache::getInstance();
        // Textures are looked up and read through FileUtils, so the font page is found in the
        // temporary directory.
        textures.setPathResolver([](const std::string& path) {
            return engine::FileUtils::getInstance()->fullPathForFilename(path);
        });
        textures.setFileReader(
            [](const std::string& path) { return engine::FileUtils::getInstance()->getDataFromFile(path); });
        WriteFont();
        // Holds the button labels and other texts, with English as the single language, selected
        // by index 0 below.
        WriteFile("loc/loc.csv", "k,id,en\n,yes,Yes\n,no,No\n,ok,OK\n,back,Back\n,quitmessage,Quit?\n");

        UIFixture::SetUp();
        kvTest::TestMode = true;
        loc.SetLanguage(0);
        loc.Load();
        // Loading advances in steps. The limit of 100 keeps a table that never finishes loading
        // from hanging the test.
        for (int i = 0; i < 100 && !loc.IsLoaded(); ++i)
            loc.LoadUpdate(0.1f);
        ui.Install();
        input.Install();
        ui.SetupButtonsDef();
        AddFrame("popup_bg.png", 17, 17);
        AddFrame("popup_button_red.png", 17, 13);
        AddFrame("popup_button_red_down.png", 17, 13);
        AddFrame("popup_button_green.png", 17, 13);
        AddFrame("popup_button_green_down.png", 17, 13);
        // Needs the scene, so it comes after UIFixture::SetUp.
        canvas = std::make_unique<TestCanvas>(scene);
        kvUIPopup::SetHost(canvas.get());
    }

    void TearDown() override {
        // Comes first, while the host, the UI and the input are still in place for the closing
        // popups and their callbacks.
        kvUIPopup::ForceCloseAllPopups();
        // The host is a plain pointer to this fixture's canvas and must not outlast it.
        kvUIPopup::SetHost(nullptr);
        ui.Uninstall();
        input.Uninstall();
        kvTest::TestMode = false;
        UIFixture::TearDown();
        engine::FontAtlasCache::getInstance().reset();
        engine::FileUtils::reset();
        engine::Director::getInstance()->reset();
        std::filesystem::remove_all(_dir);
    }

    // One frame in the application's order: services, then the canvas routes touches, then the
    // engine ticks actions; objects let go during the frame are released at its end.
    void Frame() {
        // Input goes first so that a touch queued before the frame is seen by everything after it.
        // The swipes are updated before Route, which asks whether one is active.
        input.Update(DT);
        ui.Update(DT);
        selector.Update(DT);
        swipes.Update(DT);
        canvas->Route();
        Tick(DT);
        // Runs after Route, which still needs to see whether the gesture is new or ended.
        input.PostUpdate(DT);
        engine::AutoreleasePool::getInstance().drain();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // A finger down and up again at a canvas point, one frame each.
    void Tap(engine::Vec2 grid, int id = 0) {
        // Press and lift need a frame each: Route selects the item in the first and activates it
        // in the second.
        view.Down(id, TestCanvas::ToScreen(grid));
        Frame();
        view.Up(id, TestCanvas::ToScreen(grid));
        Frame();
    }
    // The centre of a node's box, in canvas pixels.
    static engine::Vec2 CentreOf(engine::Node* node) {
        engine::Rect box = kvNodeUtils::GetWorldBoundingBox(node);
        return {box.getMidX(), box.getMidY()};
    }
    static kvUIPopup* OpenPopup(const std::string& name, const std::vector<kvUIPopupButtonDef>& buttons,
                                const std::function<void(kvUIPopup*)>& configure = nullptr) {
        kvUIPopup* popup = kvUIPopup::Create(name);
        popup->buttons = buttons;
        // Has to run before Open, which lays the popup out from its fields. The result is what
        // Open returns, so it is null when there is no host.
        if (configure) configure(popup);
        return popup->Open();
    }

    void WriteFile(const std::string& name, const std::string& content) const {
        // Binary mode keeps the line ends as given, and the temporary stream closes at the end of
        // the statement, so the file is complete on return.
        std::ofstream(_dir / name, std::ios::binary) << content;
    }

    // fonts/eu.fnt: every printable ASCII letter 5 x 7, advance 6, line height 8.
    void WriteFont() const {
        std::string fnt =
            "info face=\"Test\" size=8\ncommon lineHeight=8 base=7 scaleW=128 scaleH=128 pages=1\n"
            "page id=0 file=\"eu_0.png\"\n";
        engine::Surface page(128, 128, engine::Color4B(0, 0, 0, 0));
        int k = 0;
        for (char32_t c = 33; c < 127; ++c, ++k) {
            // Cells are 6 x 8, 21 to a row, which fills 126 of the 128 pixels. For 'A', code 65, k
            // is 32, giving column 11 and row 1: x = 66, y = 8.
            int x = k % 21 * 6, y = k / 21 * 8;
            fnt += "char id=" + std::to_string(static_cast<uint32_t>(c)) + " x=" + std::to_string(x) +
                   " y=" + std::to_string(y) +
                   " width=5 height=7 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n";
            // A solid 5 x 7 block leaves a free column and row in each cell, so neighbouring
            // glyphs do not touch.
            for (int v = 0; v < 7; ++v)
                for (int u = 0; u < 5; ++u)
                    page.row(y + v)[x + u] = engine::packPixel(255, 255, 255, 255);
        }
        // The space has no pixels and moves on by 3, half of what the other glyphs take.
        fnt += "char id=32 x=0 y=120 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n";
        WriteFile("fonts/eu.fnt", fnt);
        // The file name must match the page line above. On failure the assertion leaves this
        // function only, and SetUp carries on.
        ASSERT_TRUE(engine::Image::savePng(page, (_dir / "fonts" / "eu_0.png").string()));
    }

    std::filesystem::path _dir;
    TestGame game;
    kvLoc loc;
    kvUI ui;
    kvButtonLayerSelector selector;
    kvInput input;
    kvSwipes swipes;
    // Created in SetUp, unlike the services above, because its constructor needs the scene.
    std::unique_ptr<TestCanvas> canvas;
};

} // namespace uitest
