/*
 * Sends UI events into the ui object and checks who deals with them: an open popup, the quit
 * handling or the game. Events that reach the game are logged as the message, a slash and the type
 * number, so an empty log proves that an event was consumed earlier. Several tests clear the log
 * after opening popups to judge just the event they route. Others cover buttons, the back key, the
 * answer sets and the notice of a changed screen size.
 */
#include "PopupTestEnv.h"

#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include <string>

namespace {

using uitest::PopupFixture;

class UIRouting : public PopupFixture {
  protected:
    // Returns whether somebody handled the event; the type defaults to BACK because most callers
    // here send that one.
    bool Route(const std::string& event, kvUIType type = kvUITypes::BACK) {
        return ui.UICallback(event, type);
    }
    bool Quitted() const { return engine::Director::getInstance()->isEnded(); }
};

TEST_F(UIRouting, BackWithoutPopupsReachesTheGame) {
    EXPECT_TRUE(Route("kvgame:back"));
    EXPECT_EQ(game.events, std::vector<std::string>{"kvgame:back/1"});
    // The event still goes to the game, but its refusal becomes the result of the call.
    game.handles = false;
    EXPECT_FALSE(Route("kvgame:back"));
}

TEST_F(UIRouting, BackClosesTheTopmostPopupThatAllowsIt) {
    OpenPopup("lower", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->backCloses = true; });
    OpenPopup("upper", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->backCloses = true; });
    game.events.clear();
    // Both popups allow closing, yet one back event closes one popup and is then used up.
    EXPECT_TRUE(Route("kvgame:back"));
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("upper"), nullptr);
    EXPECT_NE(kvUIPopup::FindOpenedPopupByName("lower"), nullptr);
    EXPECT_TRUE(game.events.empty());
}

TEST_F(UIRouting, BackPassesAPopupThatDoesNotAllowIt) {
    OpenPopup("sticky", kvUIPopupButtons::Ok);
    game.events.clear();
    // The popup neither closes nor holds the event back, so the game gets it as if no popup were
    // open.
    EXPECT_TRUE(Route("kvgame:back"));
    EXPECT_EQ(game.events, std::vector<std::string>{"kvgame:back/1"});
    EXPECT_NE(kvUIPopup::FindOpenedPopupByName("sticky"), nullptr);
}

TEST_F(UIRouting, SecondBackOnTheQuitPopupQuits) {
    kvUIPopup* quit = ui.ShowQuitPopup();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->name, "quit_popup");
    EXPECT_EQ(quit->text, "Quit?");
    ASSERT_EQ(quit->buttons.size(), 2u);
    EXPECT_EQ(quit->buttons[0].text, "Yes");
    EXPECT_FALSE(Quitted());
    // Showing the popup does not quit; a back event while it is open counts as a yes.
    EXPECT_TRUE(Route("kvgame:back"));
    EXPECT_TRUE(Quitted());
}

TEST_F(UIRouting, QuitAnswers) {
    ui.ShowQuitPopup();
    game.events.clear();
    EXPECT_TRUE(Route("quit_popup:no", kvUITypes::POPUP));
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    EXPECT_FALSE(Quitted());
    EXPECT_TRUE(game.events.empty());
    // The popup is closed by now, so the yes is recognised by the text of the event and needs no
    // open popup. Neither answer is passed on to the game.
    EXPECT_TRUE(Route("quit_popup:yes", kvUITypes::POPUP));
    EXPECT_TRUE(Quitted());
    EXPECT_TRUE(game.events.empty());
}

TEST_F(UIRouting, PopupNameIsTheTextBeforeTheLastColonUpTo63Characters) {
    struct Case {
        std::string popup;
        std::string event;
        bool closes;
    };
    const std::string longName(60, 'p');
    const Case cases[] = {
        {"a:b", "a:b:yes", true},             // the last colon ends the name
        {"a", "a:b:yes", false},              //
        {longName, longName + ":ok", true},   // 63 characters
        {longName, longName + ":yes", false}, // 64: never by name
        {"plain", "plain", false},            // no colon
    };
    for (const Case& c : cases) {
        // Each case opens its own popup, and the ones that the event leaves open are closed at the
        // end of the loop. Otherwise the two cases with the same long name would find each other's
        // popup.
        kvUIPopup* popup = OpenPopup(c.popup, kvUIPopupButtons::Ok);
        game.events.clear();
        Route(c.event, kvUITypes::POPUP);
        EXPECT_EQ(kvUIPopup::FindOpenedPopupByName(c.popup) == nullptr, c.closes) << c.event;
        // The game is told of the answer whether or not a popup was closed by its name.
        EXPECT_EQ(game.events, std::vector<std::string>{c.event + "/2"}) << c.event;
        if (!c.closes) popup->Close(true);
    }
}

TEST_F(UIRouting, ButtonsSendTheirMessage) {
    uitest::AddFrame("play.png", 20, 10);
    kvUILayoutableMenu* menu = ui.CreateMenu(scene, "main menu");
    EXPECT_EQ(menu->getParent(), scene);
    EXPECT_EQ(menu->getName(), "main menu");
    // The last argument is the type sent along with the message, seen as "/0" in the log.
    kvUILayoutableMenuItemSprite* play = ui.CreateButton(menu, "play.png", "play", 0);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getParent(), menu);
    play->activate();
    EXPECT_EQ(game.events.back(), "play/0");
    // When the game refuses a button's message there is no caller to tell, so a log entry is
    // written instead.
    game.handles = false;
    play->activate();
    EXPECT_TRUE(logs.contains("unhandled ui message play (button)"));

    int called = 0;
    // This overload runs a callback in place of sending a message.
    ui.CreateButton(menu, "play.png", [&] { ++called; })->activate();
    EXPECT_EQ(called, 1);
}

TEST_F(UIRouting, BackKeyArrivesThroughTheInputService) {
    OpenPopup("closable", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->backCloses = true; });
    // Nothing calls UICallback directly here: the key goes into the view and takes effect in the
    // next frame.
    view.handleKey(engine::KeyCode::BACK, true);
    Frame();
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
}

TEST_F(UIRouting, AnswerSetsFollowTheLanguage) {
    ASSERT_EQ(kvUIPopupButtons::Ok.size(), 1u);
    EXPECT_EQ(kvUIPopupButtons::Ok[0].text, "OK");
    EXPECT_EQ(kvUIPopupButtons::Ok[0].message, "ok");
    EXPECT_EQ(kvUIPopupButtons::OkNoUIMessage[0].message, "");
    EXPECT_EQ(kvUIPopupButtons::BackNoUIMessage[0].uiType, kvUITypes::BACK);
    EXPECT_EQ(kvUIPopupButtons::BackNoUIMessage[0].text, "Back");
    // Index 1 is the no answer; the order of the set is also the order of a popup's buttons.
    EXPECT_EQ(kvUIPopupButtons::YesNo[1].btnType, BTN_RED);
    EXPECT_TRUE(kvUIPopupButtons::None.empty());
}

TEST_F(UIRouting, ScreenChangesReachEveryListenerAndTheRefSizeComesFromTheFont) {
    // Constructing the probe is enough to register it, and it does not have to choose a priority.
    struct Probe : kvResolutionChangeListener {
        int calls = 0;
        void OnResolutionChange() override { ++calls; }
    } probe;
    Resize(960, 640);
    // The resize notifies at once, and the frame after it must not notify a second time.
    EXPECT_EQ(probe.calls, 1);
    Frame();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FLOAT_EQ(ui.GetRefSize(), 0); // the test font has no icon
}

} // namespace
