// Where the focus frame goes: the button's box as the canvas draws it.
#include "game/ui/UIKeyboard.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

namespace {

// The canvas snaps each node's position down to a whole pixel and anchors it at its corner, so a
// button's drawn box is the sum of the snapped positions on the way up, not its exact position.
TEST(UIKeyboardBox, IsTheBoxTheCanvasDraws) {
    engine::RefPtr<engine::Node> main = engine::Node::create();
    engine::Node* menu = engine::Node::create();
    main->addChild(menu);
    engine::MenuItem* item = engine::MenuItem::create();
    menu->addChild(item);
    item->setContentSize({15, 13});
    item->setAnchorPoint({0.5f, 0.5f}); // a button made this frame, not yet snapped

    struct Case {
        engine::Vec2 menuAt, itemAt;
        engine::Vec2 drawn;
    };
    const Case cases[] = {
        {{0, 0}, {24.5f, 120}, {24, 120}},
        {{5.7f, 2.2f}, {10.6f, 3.9f}, {15, 5}}, // 5 + 10, 2 + 3: each snapped on its own
        {{-10, 153}, {0.99f, 0}, {-10, 153}},
    };
    for (const Case& c : cases) {
        menu->setPosition(c.menuAt);
        item->setPosition(c.itemAt);
        const engine::Rect box = UIKeyboard::CanvasBox(item, main.get());
        EXPECT_EQ(box.origin, c.drawn) << c.itemAt.x << ", " << c.itemAt.y;
        EXPECT_EQ(box.size, engine::Size(15, 13));
    }
    engine::AutoreleasePool::getInstance().drain();
}

} // namespace
