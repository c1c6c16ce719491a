/*
 * Drives CloudAchUI over a kvCloudSave whose back end is a fake, so each test sets the connection
 * by hand. UICallback takes the event strings the buttons send, and Update reads the back end's
 * flags, moves the state between NONE, CONNECTING and DISCONNECTING, and opens or closes popups.
 * Tests therefore set the flags first and run frames after, then look at the buttons, the popups
 * and the fake's call counts. Where a popup has to finish opening or closing, they run 30 frames.
 */
#include "tests/game/progress/ProgressTestSupport.h"
#include "tests/kvlib/ui/PopupTestEnv.h"

#include "game/online/CloudAchUI.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveServices.h"

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/online/kvAchievements.h"
#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvLeaderboards.h"
#include "kvlib/online/kvOnlineText.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"
#include "kvlib/text/kvLabel.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Connect and Disconnect only count their calls and leave the flags alone, so a test has to move
// the connection itself. The two flags are independent: both false stands for a connection still
// on its way.
class MenuCloud : public kvCloudSaveInterface {
  public:
    void SaveToCloud(const Block&, float) override {}
    void LoadFromCloud() override {}
    bool IsConnected() const override { return connected; }
    bool IsDisconnected() const override { return disconnected; }
    bool IsLoading() const override { return loading; }
    bool IsSaving() const override { return saving; }
    bool IsSupported() const override { return supported; }
    void Connect() override { ++connects; }
    void Disconnect() override { ++disconnects; }
    bool CanDisconnect() const override { return canDisconnect; }
    std::string GetLocId() const override { return "cs_gpg"; }

    bool connected = false, disconnected = true, loading = false, saving = false, supported = true;
    bool canDisconnect = true;
    int connects = 0, disconnects = 0;
};

// Puts itself in place as the reporter when built and takes itself out when destroyed, so it must
// be alive before the first event a test wants to see.
class RecordingReporter : public kvAnalyticsReporter {
  public:
    RecordingReporter() { _SetInstance(this); }
    ~RecordingReporter() override { _SetInstance(nullptr); }
    void ReportEvent(const std::string& name, const std::string& key, const std::string& value) override {
        // One string for each event, such as "ui action=cloudsaveui_close" from name "ui", key
        // "action" and value "cloudsaveui_close".
        events.push_back(name + " " + key + "=" + value);
    }
    std::vector<std::string> events;
};

class CloudAchUITest : public uitest::PopupFixture {
  protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // Each text id comes back as its own text, so the tests compare ids and need no language
        // data.
        kvOnlineText::SetLookup([](const std::string& id) { return id; });
        auto owned = std::make_unique<MenuCloud>();
        // The pointer is taken before the move gives the fake to kvCloudSave. It is valid only
        // until TearDown resets the cloud.
        back = owned.get();
        cloud = std::make_unique<kvCloudSave>(std::move(owned));
    }
    void TearDown() override {
        // The popups close while the cloud and the text lookup are still there; the menu itself, a
        // member, outlives both.
        kvUIPopup::ForceCloseAllPopups();
        cloud.reset();
        kvOnlineText::SetLookup(nullptr);
        PopupFixture::TearDown();
    }
    // Menu and popups, one frame.
    void MenuFrames(int count = 1) {
        // The menu updates before the popups, so a popup it opens gets its first frame in the same
        // round.
        for (int i = 0; i < count; ++i) {
            menu.Update(DT);
            Frame();
        }
    }
    // A missing child or one that is no kvLabel gives "(no label)", which fails the comparison
    // without a crash.
    static std::string LabelOf(engine::MenuItem* item) {
        auto* label = dynamic_cast<kvLabel*>(item->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG));
        return label ? label->getString() : "(no label)";
    }

    MenuCloud* back = nullptr;
    std::unique_ptr<kvCloudSave> cloud;
    CloudAchUI menu;
};

} // namespace

TEST(CloudAchUIStates, TextsAndTransitions) {
    EXPECT_STREQ(CloudAchUI::_StateToStr(0), "NONE");
    EXPECT_STREQ(CloudAchUI::_StateToStr(1), "CONNECTING");
    EXPECT_STREQ(CloudAchUI::_StateToStr(2), "DISCONNECTING");
    // The first number past the three states; out of range still gives a text.
    EXPECT_STREQ(CloudAchUI::_StateToStr(3), "UNKNOWN");
    for (int from = -1; from <= 3; ++from) {
        for (int to = -1; to <= 3; ++to) {
            // NONE leads to either busy state, and a busy state leads only back to NONE. Of the 25
            // pairs four are valid: 0 to 1, 0 to 2, 1 to 0 and 2 to 0. Staying in a state is
            // refused, and so is any pair with -1 or 3.
            bool valid = (from == 0 && (to == 1 || to == 2)) || ((from == 1 || from == 2) && to == 0);
            EXPECT_EQ(CloudAchUI::_StateTransitionValid(from, to), valid) << from << " -> " << to;
        }
    }
}

// The fixture builds no kvAchievements and no kvLeaderboards, so Open leaves both buttons null.
TEST_F(CloudAchUITest, OpensWithoutAchievementButtonsWhenThoseServicesAreMissing) {
    menu.Open();
    ASSERT_NE(menu.GetPopup(), nullptr);
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("caui_popup"), menu.GetPopup());
    EXPECT_EQ(menu.GetConnectionButtons().size(), 2u);
    EXPECT_NE(menu.GetSaveButton(), nullptr);
    EXPECT_EQ(menu.GetAchievementsButton(), nullptr);
    EXPECT_EQ(menu.GetLeaderboardsButton(), nullptr);
    EXPECT_TRUE(menu.UICallback("caui:ach")) << "answered and ignored";
    // An event with a foreign prefix is left unanswered, so the caller can tell it was not the
    // menu's.
    EXPECT_FALSE(menu.UICallback("other:event"));
}

TEST_F(CloudAchUITest, WithTheServicesBothButtonsSitBelowTheSaveButton) {
    // Both services must exist before Open, which decides there whether to make their buttons.
    kvAchievements achievements;
    kvLeaderboards leaderboards;
    menu.Open();
    ASSERT_NE(menu.GetAchievementsButton(), nullptr);
    ASSERT_NE(menu.GetLeaderboardsButton(), nullptr);
    // Y grows upwards, so from top to bottom come the connection buttons, save, achievements and
    // leaderboards.
    float save = menu.GetSaveButton()->getPositionY();
    EXPECT_LT(menu.GetAchievementsButton()->getPositionY(), save);
    EXPECT_LT(menu.GetLeaderboardsButton()->getPositionY(), menu.GetAchievementsButton()->getPositionY());
    EXPECT_GT(menu.GetConnectionButtons()[0]->getPositionY(), save);
    // Visibility is set by Update, not by Open.
    menu.Update(DT);
    EXPECT_FALSE(menu.GetAchievementsButton()->isVisible()) << "no connection";
    // The services are locals and die before TearDown runs, so the popup is closed while they
    // still live.
    kvUIPopup::ForceCloseAllPopups();
}

TEST_F(CloudAchUITest, ShowsTheButtonsThatTheConnectionAllows) {
    // Save follows the connected flag alone, while disconnect also needs canDisconnect. In the
    // last row the connection is neither up nor down, and all three buttons hide.
    struct {
        bool connected, disconnected, canDisconnect;
        bool connectShown, disconnectShown, saveShown;
    } cases[] = {
        {true, false, true, false, true, true},
        {true, false, false, false, false, true},
        {false, true, true, true, false, false},
        {false, false, true, false, false, false},
    };
    menu.Open();
    for (const auto& c : cases) {
        back->connected = c.connected;
        back->disconnected = c.disconnected;
        back->canDisconnect = c.canDisconnect;
        menu.Update(DT);
        // Button 0 connects and button 1 disconnects.
        EXPECT_EQ(menu.GetConnectionButtons()[0]->isVisible(), c.connectShown);
        EXPECT_EQ(menu.GetConnectionButtons()[1]->isVisible(), c.disconnectShown);
        EXPECT_EQ(menu.GetSaveButton()->isVisible(), c.saveShown);
    }
}

TEST_F(CloudAchUITest, ConnectShowsAWaitingPopupUntilTheConnectionSettles) {
    menu.Open();
    MenuFrames(30);
    EXPECT_TRUE(menu.UICallback("caui:connect"));
    // Set before the next update; otherwise the menu would find a back end that is already
    // disconnected while it waits for the connection to settle.
    back->disconnected = false;
    MenuFrames();
    EXPECT_EQ(menu.GetState(), CloudAchUI::CONNECTING);
    EXPECT_EQ(back->connects, 1);
    MenuFrames();
    // The waiting popup is looked for one frame after the state has changed. It shares its name
    // with the main popup, so a search by name must find the main one.
    ASSERT_NE(menu.GetSubPopup(), nullptr);
    EXPECT_EQ(menu.GetSubPopup()->name, "caui_popup");
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("caui_popup"), menu.GetPopup())
        << "the main popup comes first";

    engine::LogCapture log;
    // A second request while the first is running asks for CONNECTING to CONNECTING. It is logged
    // and dropped, and the back end's count stays at 1.
    menu.UICallback("caui:connect");
    MenuFrames();
    EXPECT_TRUE(log.contains("CloudAchUI invalid state transition: CONNECTING -> CONNECTING"));
    EXPECT_EQ(menu.GetState(), CloudAchUI::CONNECTING);
    EXPECT_EQ(back->connects, 1);

    // Ends the wait: the state returns to NONE and only the waiting popup closes.
    back->connected = true;
    MenuFrames(30);
    EXPECT_EQ(menu.GetState(), CloudAchUI::NONE);
    EXPECT_EQ(menu.GetSubPopup(), nullptr);
    EXPECT_NE(menu.GetPopup(), nullptr);
}

TEST_F(CloudAchUITest, DisconnectSignsOut) {
    back->connected = true;
    back->disconnected = false;
    menu.Open();
    menu.UICallback("caui:disconnect");
    // With both flags false the sign-out is under way; the state may return to NONE once
    // disconnected is set below.
    back->connected = false;
    MenuFrames();
    EXPECT_EQ(back->disconnects, 1);
    back->disconnected = true;
    MenuFrames();
    EXPECT_EQ(menu.GetState(), CloudAchUI::NONE);
}

TEST_F(CloudAchUITest, TheSaveButtonReadsWhatTheCloudIsDoing) {
    back->connected = true;
    back->disconnected = false;
    menu.Open();
    // The button is shown in all three rows because the back end is connected; only its text
    // follows the work in progress.
    struct {
        bool saving, loading;
        std::string label;
    } cases[] = {{true, false, "PleaseWait"}, {false, true, "loading"}, {false, false, "csbuttontocloud"}};
    for (const auto& c : cases) {
        back->saving = c.saving;
        back->loading = c.loading;
        menu.Update(DT);
        EXPECT_EQ(LabelOf(menu.GetSaveButton()), c.label);
    }
}

TEST_F(CloudAchUITest, SaveNowSavesTheMainRecordWhichHandsItToTheCloud) {
    progress_test::TempSaveDir dir;
    // Hooks are shared by the whole program, so any left by an earlier test go first.
    SaveServices::Clear();
    std::vector<uint8_t> nothing;
    kvSaveRWWrapperVector store(nothing);
    SaveData save;
    SaveData::SetMain(&save);
    save.LoadGame(store);
    int handed = 0;
    // Stands in for the upload and counts the hand-overs made by the record's own save.
    SaveServices::SaveToCloud = [&](const SaveServices::Block&, float) { ++handed; };
    RecordingReporter analytics;
    menu.Open();
    EXPECT_TRUE(menu.UICallback("caui:save"));
    // No frame has run since the callback, so the save happens inside it.
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(dir.Files().size(), 1u) << "the save file";
    EXPECT_EQ(analytics.events, std::vector<std::string>{"ui action=cloudsaveui_save"});
    // The hook holds a reference to the local counter and must be gone before that is.
    SaveServices::Clear();
}

TEST_F(CloudAchUITest, TheLastErrorOpensAnErrorPopupThatItsOkCloses) {
    RecordingReporter analytics;
    menu.Open();
    MenuFrames(30);
    cloud->SetLastError("cstoclouderror");
    MenuFrames();
    ASSERT_NE(menu.GetSubPopup(), nullptr);
    EXPECT_EQ(menu.GetSubPopup()->name, "caui_error");
    EXPECT_EQ(menu.GetSubPopup()->text, "cstoclouderror");
    // Opening the popup takes the error out of the cloud, so the next update does not show it
    // again.
    EXPECT_EQ(cloud->GetLastError(), "");
    EXPECT_TRUE(menu.UICallback("caui_error:ok"));
    MenuFrames(30);
    EXPECT_EQ(menu.GetSubPopup(), nullptr);
    EXPECT_NE(menu.GetPopup(), nullptr);
    EXPECT_TRUE(menu.UICallback("caui_popup:ok"));
    // The reporter was there before Open, so the exact list also shows that opening the menu and
    // showing the error report nothing.
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"ui action=cloudsaveui_error_ok", "ui action=cloudsaveui_close"}));
}

TEST_F(CloudAchUITest, TheMainOkClosesThePopupThroughItsName) {
    menu.Open();
    MenuFrames(30);
    ASSERT_NE(menu.GetPopup(), nullptr);
    // Sent through the UI and not to the menu, so the popup has to be found by its name.
    ASSERT_TRUE(ui.UICallback("caui_popup:ok", kvUITypes::POPUP));
    MenuFrames(30);
    EXPECT_EQ(menu.GetPopup(), nullptr);
    // The buttons belonged to the closed popup, so the menu must not keep pointers to them.
    EXPECT_TRUE(menu.GetConnectionButtons().empty());
}

TEST_F(CloudAchUITest, AnUnsupportedBackEndClosesTheMenu) {
    menu.Open();
    // Support is lost while the menu is open, so it is the updates that must notice and close it.
    back->supported = false;
    MenuFrames(30);
    EXPECT_EQ(menu.GetPopup(), nullptr);
}

// Without an open popup Update leaves the error in the cloud, unread.
TEST_F(CloudAchUITest, ClosedItDoesNothing) {
    cloud->SetLastError("e");
    menu.Update(DT);
    EXPECT_EQ(menu.GetSubPopup(), nullptr);
    EXPECT_EQ(cloud->GetLastError(), "e");
}
