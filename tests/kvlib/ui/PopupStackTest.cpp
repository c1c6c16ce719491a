/*
 * Checks what happens around popups as they open, stack, answer and close: layers, button routing,
 * events, visibility and the removal of nodes. Unless it names a layer itself, a new popup goes
 * one above the current layer and takes the touches. Closing it hands them back at once, while its
 * nodes stay on the canvas until the closing slide ends. Taps travel through TestCanvas to a menu
 * item and come out as strings in game.events, such as "first:no/2". The list of opened popups is
 * shared, so the order of opening and closing matters.
 */
#include "PopupTestEnv.h"

namespace {

using uitest::PopupFixture;

class PopupStack : public PopupFixture {};

// Two popups stacked in the canvas: an answer tapped on the upper one raises its event, closes
// it and gives the touches back to the lower one, whose answer then works too.
TEST_F(PopupStack, TwoStackedPopupsAnswerInTurn) {
    kvUIPopup* first = OpenPopup("first", kvUIPopupButtons::YesNo);
    kvUIPopup* second = OpenPopup("second", kvUIPopupButtons::YesNo, [](kvUIPopup* p) { p->text = "Sure?"; });
    EXPECT_EQ(first->GetLayer(), 1);
    EXPECT_EQ(second->GetLayer(), 2);
    EXPECT_EQ(selector.GetCurrentLayer(), 2);
    EXPECT_EQ(kvUIPopup::FindTopMostPopup(), second);
    EXPECT_EQ(game.events, (std::vector<std::string>{"/3", "/3"})); // the opening sound, twice
    Frames(30);                                                     // both slides end

    // The lower popup's "yes" sits where the upper one's does: only the upper one reacts.
    engine::Node* secondYes = second->GetButtonSprite(0);
    ASSERT_NE(secondYes, nullptr);
    EXPECT_EQ(secondYes->getName(), "mi second:yes");
    Tap(CentreOf(secondYes));
    // An answer's event is the popup's name, a colon and the answer; the game appends the event
    // type, here 2.
    EXPECT_EQ(game.events.back(), "second:yes/2");
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("second"), nullptr);
    // The layer and the opened list change during the tap itself, before the closing slide has
    // run.
    EXPECT_EQ(selector.GetCurrentLayer(), 1);
    EXPECT_EQ(kvInput::CurrentButtonLayer(), 1);
    EXPECT_EQ(kvUIPopup::FindTopMostPopup(), first);
    EXPECT_EQ(std::count(game.events.begin(), game.events.end(), "first:yes/2"), 0);

    Frames(30); // the closing slide ends and the upper popup goes away
    // What remains is the main node of the first popup; each opened popup has one child under the
    // root.
    EXPECT_EQ(canvas->root->getChildrenCount(), 1u);
    engine::Node* firstNo = first->GetButtonSprite(1);
    Tap(CentreOf(firstNo));
    EXPECT_EQ(game.events.back(), "first:no/2");
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    EXPECT_EQ(selector.GetCurrentLayer(), 0);
    Frames(30);
    EXPECT_EQ(canvas->root->getChildrenCount(), 0u);
}

// Hiding reaches downwards only, so the third popup stays visible. Closing it must not bring back
// the first while the second is still open, and closing the second shows the first at once,
// without waiting for frames.
TEST_F(PopupStack, UpperPopupCanHideTheOnesBelow) {
    kvUIPopup* first = OpenPopup("first", kvUIPopupButtons::Ok);
    kvUIPopup* second =
        OpenPopup("second", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->hidesPopupsBelow = true; });
    kvUIPopup* third = OpenPopup("third", kvUIPopupButtons::Ok);
    EXPECT_FALSE(first->GetMainNode()->isVisible());
    EXPECT_TRUE(second->GetMainNode()->isVisible());
    EXPECT_TRUE(third->GetMainNode()->isVisible());
    third->Close();
    EXPECT_FALSE(first->GetMainNode()->isVisible());
    second->Close();
    EXPECT_TRUE(first->GetMainNode()->isVisible());
}

TEST_F(PopupStack, ExplicitLayerAndTopmostAmongEquals) {
    kvUIPopup* high = OpenPopup("high", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->layer = 5; });
    kvUIPopup* same = OpenPopup("same", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->layer = 5; });
    kvUIPopup* next = OpenPopup("next", kvUIPopupButtons::Ok);
    // Without a layer of its own a popup goes one above the highest in use, 5 + 1.
    EXPECT_EQ(next->GetLayer(), 6);
    next->Close(true);
    // Of two popups on the same layer, the one opened later counts as topmost.
    EXPECT_EQ(kvUIPopup::FindTopMostPopup(), same);
    EXPECT_EQ(selector.GetCurrentLayer(), 5);
    same->Close(true);
    EXPECT_EQ(kvUIPopup::FindTopMostPopup(), high);
    // The selector stays on 5 because "high" is still open there.
    EXPECT_EQ(selector.GetCurrentLayer(), 5);
}

TEST_F(PopupStack, ForceCloseAllLeavesNoneAndRunsNoSlide) {
    int closed = 0;
    for (const char* name : {"a", "b", "c"})
        OpenPopup(name, kvUIPopupButtons::Ok, [&](kvUIPopup* p) { p->onClose = [&] { ++closed; }; });
    ASSERT_EQ(kvUIPopup::GetOpenedPopups().size(), 3u);
    // No frame runs after this call, so the empty canvas below shows that the nodes go at once.
    // Each onClose still runs, exactly once per popup.
    kvUIPopup::ForceCloseAllPopups();
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(canvas->root->getChildrenCount(), 0u);
    EXPECT_EQ(selector.GetCurrentLayer(), 0);
}

TEST_F(PopupStack, ForceCloseSkipsPopupsClosedByAnotherOnesCallback) {
    kvUIPopup* a = OpenPopup("a", kvUIPopupButtons::Ok);
    kvUIPopup* b = OpenPopup("b", kvUIPopupButtons::Ok);
    OpenPopup("c", kvUIPopupButtons::Ok);
    // Closing a closes b too; the walk must not reach the deleted b.
    a->onClose = [b] { b->Close(true); };
    kvUIPopup::ForceCloseAllPopups();
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    EXPECT_EQ(canvas->root->getChildrenCount(), 0u);
}

TEST_F(PopupStack, EmptyMessageClosesSilentlyAndIsHandedOn) {
    // The game now reports that it handled nothing. An answer without a message is still handed on
    // as "howto:" but must not be logged as unhandled, unlike the "no" in the next test.
    game.handles = false;
    kvUIPopup* popup = OpenPopup("howto", kvUIPopupButtons::OkNoUIMessage);
    Frames(30);
    Tap(CentreOf(popup->GetButtonSprite(0)));
    EXPECT_EQ(game.events.back(), "howto:/2");
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    EXPECT_FALSE(logs.contains("unhandled ui message"));
}

TEST_F(PopupStack, AnswerNobodyHandlesIsLogged) {
    game.handles = false;
    kvUIPopup* popup = OpenPopup("ask", kvUIPopupButtons::YesNo);
    Frames(30);
    Tap(CentreOf(popup->GetButtonSprite(1)));
    EXPECT_TRUE(logs.contains("unhandled ui message ask:no (popup)"));
}

// The answer is raised as usual; only the closing is left out, so the same popup is still found by
// its name.
TEST_F(PopupStack, KeepsOpenWhenAnswersDoNotClose) {
    kvUIPopup* popup =
        OpenPopup("stay", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->closeOnButton = false; });
    Frames(30);
    Tap(CentreOf(popup->GetButtonSprite(0)));
    EXPECT_EQ(game.events.back(), "stay:ok/2");
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("stay"), popup);
}

TEST_F(PopupStack, OpenedOnceAndOnlyWithACanvas) {
    kvUIPopup* popup = OpenPopup("once", kvUIPopupButtons::Ok);
    // A second Open changes nothing: it logs, returns the same popup and adds no second entry to
    // the list.
    EXPECT_EQ(popup->Open(), popup);
    EXPECT_TRUE(logs.contains("already used popup"));
    EXPECT_EQ(kvUIPopup::GetOpenedPopups().size(), 1u);

    kvUIPopup::SetHost(nullptr);
    // With no host Open returns null, and the popup never enters the opened list.
    EXPECT_EQ(OpenPopup("nowhere", kvUIPopupButtons::Ok), nullptr);
    EXPECT_TRUE(logs.contains("no canvas for popup nowhere"));
    EXPECT_EQ(kvUIPopup::GetOpenedPopups().size(), 1u);
}

TEST_F(PopupStack, ClosingSlidesOutThenRemovesTheNodes) {
    kvUIPopup* popup = OpenPopup("slide", kvUIPopupButtons::Ok);
    // The references keep both nodes alive past their removal, so they can be examined after the
    // popup has closed. The two positions are copied now for the same reason.
    engine::RefPtr<engine::Node> panel(popup->GetPanelNode());
    engine::RefPtr<engine::Node> main(popup->GetMainNode());
    engine::Vec2 start = popup->GetPanelStartPosition();
    engine::Vec2 rest = popup->GetPanelRestPosition();
    EXPECT_EQ(panel->getPosition(), start); // the slide begins where the layout put its start
    Frames(30);
    EXPECT_EQ(panel->getPosition(), rest);

    popup->Close();
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    // After 9 frames, 0.15 s, the slide is still under way; the 12 further ones take it past its
    // end, where the panel is hidden and the main node detached.
    Frames(9);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(main->getParent(), canvas->root);
    Frames(12);
    EXPECT_EQ(panel->getPosition(), start);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(main->getParent(), nullptr);
}

TEST_F(PopupStack, ClosedPopupsMenusStayDisabled) {
    kvUIPopup* popup = OpenPopup("gone", kvUIPopupButtons::Ok);
    kvUILayoutableMenu* menu = popup->GetButtonsMenu();
    engine::RefPtr<kvUILayoutableMenu> keep(menu);
    popup->Close();
    EXPECT_FALSE(menu->isEnabled());
    // The new popup makes layer 1 current while the old menu is still sliding out on that layer.
    // Enabling menus by layer number alone would wake the old one as well.
    OpenPopup("other", kvUIPopupButtons::Ok); // takes the same layer again
    EXPECT_FALSE(menu->isEnabled());
}

} // namespace
