/*
 * Opens the language popup over a small translation table and checks its layout, its mark on the
 * current language and the effect of a pick. A tap on another language changes the shared save,
 * writes it to disk and opens a second popup, whose answer goes to LanguageSelection::UICallback
 * and ends the application. The fixture makes its save current through SaveData::SetMain and keeps
 * the files in a temporary directory, so both must be in place before a popup opens.
 */
#include "game/language/LanguageSelection.h"
#include "game/progress/SaveData.h"

#include "tests/game/progress/ProgressTestSupport.h"
#include "tests/kvlib/ui/PopupTestEnv.h"

#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/app/Director.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t ENGLISH = 0;
// A language number, not a place in the grid: the French button is in column 1.
constexpr int32_t FRENCH = 2;

class LanguageSelectionTest : public uitest::PopupFixture {
  protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // Written before Load below, which needs the file. The language names are the button
        // labels the tests expect.
        WriteFile("loc/loc.csv", "k,id,en,fr\n,ok,OK,OK\n,language,Language,Langue\n"
                                 ",game_restart,Restart,Relancer\n,language_name_en,English,Anglais\n"
                                 ",language_name_fr,French,Francais\n");
        loc.SetSupportedLanguages({ENGLISH, FRENCH});
        loc.SetLanguage(ENGLISH);
        loc.Load();
        // Loading goes on in steps. The limit of 100 keeps a failed load from hanging the test.
        for (int i = 0; i < 100 && !loc.IsLoaded(); ++i) loc.LoadUpdate(0.1f);
        // Made before the save file name is asked for, so that reading and writing stay inside the
        // temporary directory.
        _saveDir = std::make_unique<progress_test::TempSaveDir>();
        SaveData::SetMain(&save);
        kvSaveRWWrapperFilename files(SaveData::SaveFileName().c_str(), KVFILE_SCRAMBLED);
        save.LoadGame(files);
        // Set after LoadGame, which can write this field.
        save.Language = ENGLISH;
    }
    void TearDown() override {
        // Popups go first, while the save and the directory they may use still exist.
        kvUIPopup::ForceCloseAllPopups();
        SaveData::SetMain(nullptr);
        _saveDir.reset();
        PopupFixture::TearDown();
    }

    kvUIPopup* OpenSelection() {
        kvUIPopup* popup = LanguageSelection::Popup()->Open();
        // Gives the popup time to finish opening before a test taps or measures it.
        Frames(40);
        return popup;
    }
    static kvUILayoutableNode* Grid(kvUIPopup* popup) {
        return dynamic_cast<kvUILayoutableNode*>(popup->additionalNode.get());
    }
    // The label of every button, column by column.
    static std::vector<std::vector<std::string>> Columns(kvUIPopup* popup) {
        std::vector<std::vector<std::string>> columns;
        for (engine::Node* menu : Grid(popup)->getChildren()) {
            columns.emplace_back();
            for (engine::Node* item : menu->getChildren()) {
                auto* label = dynamic_cast<kvLabel*>(item->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG));
                // A button without a label shows as "?" in the comparison and does not crash the
                // test.
                columns.back().push_back(label ? label->getString() : "?");
            }
        }
        return columns;
    }
    // Takes the top button of a column, which is enough here as two languages fill one row.
    kvMenuItemSprite* Button(kvUIPopup* popup, size_t column) {
        engine::Node* menu = Grid(popup)->getChildren().at(column);
        return dynamic_cast<kvMenuItemSprite*>(menu->getChildren().at(0));
    }

    SaveData save;
    std::unique_ptr<progress_test::TempSaveDir> _saveDir;
};

TEST_F(LanguageSelectionTest, GridFollowsTheOrientation) {
    kvUIPopup* popup = OpenSelection();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->name, "language_selection");
    EXPECT_EQ(popup->text, "Language");
    EXPECT_TRUE(popup->backCloses);
    EXPECT_TRUE(popup->tapOutsideCloses);
    // The fixture's screen is upright: two columns.
    EXPECT_EQ(Columns(popup), (std::vector<std::vector<std::string>>{{"English"}, {"French"}}));
    EXPECT_EQ(Grid(popup)->getChildren().at(1)->getName(), "lang_menu_right1");

    Resize(960, 640);
    Frames(2);
    // A wide screen has three columns. With two languages the third is still there, but empty.
    EXPECT_EQ(Columns(popup), (std::vector<std::vector<std::string>>{{"English"}, {"French"}, {}}));
    EXPECT_EQ(Grid(popup)->getChildren().at(2)->getName(), "lang_menu_right2");
    // Columns side by side, from left to right.
    EXPECT_LT(Grid(popup)->getChildren().at(0)->getPositionX(), Grid(popup)->getChildren().at(1)->getPositionX());
}

TEST_F(LanguageSelectionTest, TheCurrentLanguageIsMarked) {
    kvUIPopup* popup = OpenSelection();
    ASSERT_NE(Button(popup, 0), nullptr);
    // The button's selected image serves as the mark, visible without any touch.
    EXPECT_TRUE(Button(popup, 0)->getSelectedImage()->isVisible());
    EXPECT_FALSE(Button(popup, 1)->getSelectedImage()->isVisible());
}

TEST_F(LanguageSelectionTest, PickingFrenchSavesAndAsksForARestart) {
    kvUIPopup* popup = OpenSelection();
    Tap(CentreOf(Button(popup, 1)));
    Frames(40);
    EXPECT_EQ(save.Language, FRENCH);
    // On disk before the message is even answered.
    SaveData reread;
    kvSaveRWWrapperFilename files(SaveData::SaveFileName().c_str(), KVFILE_SCRAMBLED);
    ASSERT_TRUE(reread.LoadGame(files));
    EXPECT_EQ(reread.Language, FRENCH);
    kvUIPopup* restart = kvUIPopup::FindOpenedPopupByName("language_changed");
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->text, "Restart");

    // The pick alone must not end the application; only the answer to the message does.
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    EXPECT_TRUE(LanguageSelection::UICallback("language_changed:ok"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(LanguageSelectionTest, PickingTheSavedLanguageDoesNothing) {
    kvUIPopup* popup = OpenSelection();
    Tap(CentreOf(Button(popup, 0)));
    Frames(40);
    EXPECT_EQ(save.Language, ENGLISH);
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("language_changed"), nullptr);
    // Loading in SetUp leaves no file behind either, so an empty directory shows that the pick
    // wrote nothing.
    EXPECT_TRUE(_saveDir->Files().empty()) << "nothing saved";
}

TEST(LanguageSelectionEvents, OnlyItsOwnAnswersAreHandled) {
    EXPECT_TRUE(LanguageSelection::UICallback("language_selection:ok"));
    // Shares the start "language_" with the handled names, so matching on that part alone would
    // fail here.
    EXPECT_FALSE(LanguageSelection::UICallback("language_other:ok"));
    EXPECT_FALSE(LanguageSelection::UICallback("quit_popup:yes"));
}

} // namespace
