// The cloud menu over the whole stack, driven by taps on its buttons: the desktop account, the
// connection, the cloud save over it and the game's save record linked to it. Events the buttons
// send reach the menu as the application routes them.
#include "tests/game/progress/ProgressTestSupport.h"
#include "tests/kvlib/ui/PopupTestEnv.h"

#include "game/online/CloudAchUI.h"
#include "game/online/CloudSaveLink.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveGameContent.h"

#include "platform/online/DesktopPlayGames.h"

#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvOnlineText.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvUIPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CloudMenuAccountTest : public uitest::PopupFixture {
  protected:
    void SetUp() override {
        PopupFixture::SetUp();
        kvOnlineText::SetLookup([](const std::string& id) { return id; });
        account = std::make_shared<DesktopPlayGames>(std::make_unique<MemorySnapshotStore>(),
                                                     DesktopPlayGames::Mode::MANUAL);
        account->Update([](auto& settings) {
            settings.silentSignIn = kvGPGStatus::Failure(-3, "not now");
            settings.uiSignIn = kvGPGStatus::Failure(-3, "account refused");
        });
        DesktopPlayGames::InstallFactory(account);
        saveDir = std::make_unique<progress_test::TempSaveDir>();
        cloud = std::make_unique<kvCloudSave>();
        gpg = std::make_unique<kvGPG>();
        cloud->Install();
        gpg->Install();
        CloudSaveLink::Connect();
        save = std::make_unique<SaveData>();
        SaveData::SetMain(save.get());
        // The start-up load of the save, which asks the cloud for its copy.
        SaveGameContent content;
        content.Load();
        save->PlayTime = 7 * 3600;
        Frames(2);
        ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::DISCONNECTED);
    }
    void TearDown() override {
        kvUIPopup::ForceCloseAllPopups();
        CloudSaveLink::Disconnect();
        SaveData::SetMain(nullptr);
        save.reset();
        gpg.reset();
        cloud.reset();
        saveDir.reset();
        DesktopPlayGames::ClearFactory();
        account.reset();
        kvOnlineText::SetLookup(nullptr);
        PopupFixture::TearDown();
    }

    // One frame of the application: the account answers, the services, the menu, the popups and
    // touches; then the menu's events as the application hands them over.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            account->RunPending();
            cloud->Update(DT);
            gpg->Update(DT);
            menu.Update(DT);
            Frame();
            for (; routed < game.events.size(); ++routed) {
                const std::string& event = game.events[routed];
                if (event.rfind("caui", 0) == 0) menu.UICallback(event.substr(0, event.rfind('/')));
            }
        }
    }
    void TapButton(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        Tap(CentreOf(button));
        Frames(1);
    }
    engine::MenuItem* ConnectButton() const { return menu.GetConnectionButtons().at(0); }
    engine::MenuItem* DisconnectButton() const { return menu.GetConnectionButtons().at(1); }
    void OpenMenu() {
        menu.Open();
        Frames(30);
        ASSERT_NE(menu.GetPopup(), nullptr);
    }
    static float PlayTimeOf(std::vector<uint8_t> block) {
        kvSaveRWWrapperVector store(block);
        SaveData record;
        EXPECT_TRUE(record.LoadGame(store));
        return record.PlayTime;
    }

    std::shared_ptr<DesktopPlayGames> account;
    std::unique_ptr<progress_test::TempSaveDir> saveDir;
    std::unique_ptr<kvCloudSave> cloud;
    std::unique_ptr<kvGPG> gpg;
    std::unique_ptr<SaveData> save;
    CloudAchUI menu;
    size_t routed = 0;
};

} // namespace

TEST_F(CloudMenuAccountTest, SignInFailureThenSignInSaveNowAndSignOut) {
    OpenMenu();
    EXPECT_TRUE(ConnectButton()->isVisible());
    EXPECT_FALSE(DisconnectButton()->isVisible());
    EXPECT_FALSE(menu.GetSaveButton()->isVisible());

    // A refused sign-in ends in the error popup with the account's reason.
    TapButton(ConnectButton());
    EXPECT_EQ(menu.GetNextState(), CloudAchUI::CONNECTING);
    Frames(30);
    EXPECT_EQ(menu.GetState(), CloudAchUI::NONE);
    ASSERT_NE(menu.GetSubPopup(), nullptr);
    EXPECT_EQ(menu.GetSubPopup()->name, CloudAchUI::ERROR_POPUP_NAME);
    EXPECT_EQ(menu.GetSubPopup()->text, "no_connection\naccount refused");
    TapButton(menu.GetSubPopup()->GetButtonSprite(0));
    Frames(30);
    EXPECT_EQ(menu.GetSubPopup(), nullptr);
    ASSERT_NE(menu.GetPopup(), nullptr) << "the menu stays";

    // The account lets the player in: the start-up comparison runs, the buttons follow.
    account->Update([](auto& settings) { settings.uiSignIn = kvGPGStatus::Success(); });
    TapButton(ConnectButton());
    Frames(30);
    ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::CONNECTED);
    EXPECT_EQ(menu.GetState(), CloudAchUI::NONE);
    EXPECT_EQ(menu.GetSubPopup(), nullptr);
    EXPECT_TRUE(cloud->IsStartupCompared());
    EXPECT_FALSE(ConnectButton()->isVisible());
    EXPECT_TRUE(DisconnectButton()->isVisible());
    EXPECT_TRUE(menu.GetSaveButton()->isVisible());

    // Save now: the save record's block lands in the cloud slot.
    const int32_t commits = account->GetRecords().commits;
    TapButton(menu.GetSaveButton());
    Frames(3);
    EXPECT_EQ(account->GetRecords().commits, commits + 1);
    StoredSnapshot slot;
    ASSERT_TRUE(account->Store().Find("save", slot));
    EXPECT_NEAR(PlayTimeOf(slot.bytes), 7 * 3600, 1);
    EXPECT_EQ(slot.playedTimeMs / 1000, 7 * 3600);
    EXPECT_EQ(cloud->GetLastError(), "");
    EXPECT_EQ(menu.GetSubPopup(), nullptr);

    // Sign out.
    TapButton(DisconnectButton());
    Frames(30);
    EXPECT_EQ(gpg->GetState(), kvGPGConnectionState::DISCONNECTED);
    EXPECT_FALSE(account->IsSignedIn());
    EXPECT_EQ(menu.GetState(), CloudAchUI::NONE);
    EXPECT_TRUE(ConnectButton()->isVisible());
    EXPECT_FALSE(menu.GetSaveButton()->isVisible());

    // The menu's own OK closes it.
    TapButton(menu.GetPopup()->GetButtonSprite(0));
    Frames(30);
    EXPECT_EQ(menu.GetPopup(), nullptr);
}

TEST_F(CloudMenuAccountTest, AFailedSaveNowShowsTheCloudError) {
    account->Update([](auto& settings) {
        settings.uiSignIn = kvGPGStatus::Success();
        settings.failCommit = true;
    });
    OpenMenu();
    TapButton(ConnectButton());
    Frames(30);
    ASSERT_TRUE(menu.GetSaveButton()->isVisible());
    TapButton(menu.GetSaveButton());
    Frames(30);
    ASSERT_NE(menu.GetSubPopup(), nullptr);
    EXPECT_EQ(menu.GetSubPopup()->name, CloudAchUI::ERROR_POPUP_NAME);
    EXPECT_EQ(menu.GetSubPopup()->text, "cstoclouderror");
    StoredSnapshot slot;
    EXPECT_TRUE(!account->Store().Find("save", slot) || slot.bytes.empty()) << "nothing committed";
}

TEST_F(CloudMenuAccountTest, AnUnreadCloudCopyShowsOnTheSaveButtonWhichTriesAgain) {
    account->Update([](auto& settings) {
        settings.uiSignIn = kvGPGStatus::Success();
        settings.failRead = true;
    });
    account->Store().Put("save", StoredSnapshot{{'x'}, "", 0, 0, 5000});
    OpenMenu();
    TapButton(ConnectButton());
    Frames(30);
    ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::CONNECTED);
    ASSERT_TRUE(cloud->IsCloudCopyUnread());
    auto label = [&] {
        auto* text =
            dynamic_cast<kvLabel*>(menu.GetSaveButton()->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG));
        return text ? text->getString() : std::string("(no label)");
    };
    EXPECT_EQ(label(), "cscloudunread");

    // Save now while unread: nothing goes to the cloud, but the read is tried again at once and,
    // when it works, the saved block follows.
    account->Update([](auto& settings) { settings.failRead = false; });
    TapButton(menu.GetSaveButton());
    Frames(5);
    EXPECT_TRUE(cloud->IsStartupCompared());
    EXPECT_FALSE(cloud->IsCloudCopyUnread());
    EXPECT_EQ(label(), "csbuttontocloud");
    StoredSnapshot slot;
    ASSERT_TRUE(account->Store().Find("save", slot));
    EXPECT_NEAR(PlayTimeOf(slot.bytes), 7 * 3600, 1);
}
