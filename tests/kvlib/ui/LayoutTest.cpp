/*
 * Checks how a layout record becomes a node's scale, position and opacity. The fixture adds a 200
 * x 100 node to the scene and measures it, because the scale and the pivot offset are both worked
 * out from that measured size. A layout added to a node already in the scene is applied at once,
 * so the tests read the node straight after AddLayout. The last two tests need no scene and check
 * the record's own copying and printing and the arithmetic for evenly spaced items.
 */
#include "kvlib/ui/kvUILayout.h"
#include "kvlib/ui/kvUILayoutHelpers.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "UITestEnv.h"

#include <cmath>

namespace {

using Layout = kvUILayout;
// A side of -1 is not asked for: {0.5f, -1} sets the width and lets the height follow from the
// aspect.
constexpr engine::Size NONE{-1, -1};

// A 200 x 100 node on a 1000 x 500 screen (aspect ratio 2, landscape).
class LayoutMath : public uitest::UIFixture {
  protected:
    // _InitNode comes last because it measures the content size and anchor, and it logs a failure
    // if the node has no parent yet. With the default anchor the node's position is its
    // bottom-left corner, which keeps the expected numbers plain.
    kvUILayoutableNode* AddMeasured(engine::Vec2 anchor = {0, 0}) {
        kvUILayoutableNode* node = kvUILayoutableNode::create("measured");
        node->setContentSize({200, 100});
        node->setAnchorPoint(anchor);
        scene->addChild(node);
        node->_InitNode();
        return node;
    }
};

TEST_F(LayoutMath, MeasuringTakesTheIdentityBoxWhateverThePlacement) {
    kvUILayoutableNode* node = AddMeasured({0.5f, 0.5f});
    node->setPosition(300, 40);
    node->setScale(3);
    // Measuring a moved and enlarged node must still see 200 x 100, not 600 x 300, and must leave
    // its position and scale as they were.
    node->_InitNode();
    EXPECT_EQ(node->GetIdentitySize(), engine::Size(200, 100));
    EXPECT_FLOAT_EQ(node->GetAspect(), 2);
    EXPECT_EQ(node->GetCenterRatios(), engine::Vec2(0, 0)); // centred on its origin
    EXPECT_EQ(node->getPosition(), engine::Vec2(300, 40));
    EXPECT_FLOAT_EQ(node->getScale(), 3);

    node->setAnchorPoint({0, 0});
    // Only x is refreshed here: its ratio becomes 100 / 200 = 0.5, while y keeps the 0 measured
    // with the centred anchor.
    node->UpdateBounds(true, false);
    EXPECT_FLOAT_EQ(node->GetCenterRatios().x, 0.5f);
    EXPECT_FLOAT_EQ(node->GetCenterRatios().y, 0);
}

// A max is paired with an ideal on the other side. When the derived side passes its max, both
// sides shrink by the same factor, so the aspect holds.
struct SizeCase {
    const char* name;
    engine::Size ideal, max;
    engine::Vec2 scale;
};

class LayoutSizes : public LayoutMath, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LayoutSizes, IdealAndMaxSizesGiveTheScale) {
    const SizeCase& c = GetParam();
    kvUILayoutableNode* node = AddMeasured();
    // A starting scale other than 1 shows that an ideal size replaces the scale instead of
    // multiplying it: WidthOnly gives 0.5 * 1000 / 200 = 2.5, not 1.25.
    node->setScale(0.5f);
    node->AddLayout(Layout::create("l", {0.5f, 0.5f}, {0.5f, 0.5f}, c.ideal, c.max), ORIENTATION_BOTH);
    EXPECT_NEAR(node->getScaleX(), c.scale.x, 1e-5f);
    EXPECT_NEAR(node->getScaleY(), c.scale.y, 1e-5f);
    // Whatever the size, the pivot (the centre) lands on the screen's centre.
    engine::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMidX(), 500, 1e-3f);
    EXPECT_NEAR(box.getMidY(), 250, 1e-3f);
}

// w and h in viewport units; the scale is (w * 1000 / 200, h * 500 / 100).
INSTANTIATE_TEST_SUITE_P(Cases, LayoutSizes,
                         ::testing::Values(
                             // h = 0.5 / aspect 2 * screen ratio 2 = 0.5
                             SizeCase{"WidthOnly", {0.5f, -1}, NONE, {2.5f, 2.5f}},
                             // h 0.5 is over 0.4: w = 0.5 * 0.4 / 0.5
                             SizeCase{"WidthOnlyMaxHeight", {0.5f, -1}, {-1, 0.4f}, {2, 2}},
                             // w = 0.5 * 2 / 2
                             SizeCase{"HeightOnly", {-1, 0.5f}, NONE, {2.5f, 2.5f}},
                             // w 0.5 is over 0.3: h = 0.5 * 0.3 / 0.5
                             SizeCase{"HeightOnlyMaxWidth", {-1, 0.5f}, {0.3f, -1}, {1.5f, 1.5f}},
                             SizeCase{"MaxNotReached", {0.5f, -1}, {-1, 0.9f}, {2.5f, 2.5f}},
                             SizeCase{"BothIdeals", {0.2f, 0.6f}, NONE, {1, 3}},
                             SizeCase{"NoIdealKeepsScale", NONE, NONE, {0.5f, 0.5f}}),
                         [](const auto& p) { return std::string(p.param.name); });

// With two ideals no side is derived, so a max has nothing to limit. The width scale is 0.2 * 1000
// / 200 = 1; the max of 0.1 would have made it 0.5.
TEST_F(LayoutMath, TwoIdealsWithAMaxAreLoggedAndTheMaxIgnored) {
    kvUILayoutableNode* node = AddMeasured();
    node->AddLayout(Layout::create("l", {0, 0}, {0, 0}, {0.2f, 0.6f}, {0.1f, -1}), ORIENTATION_BOTH);
    EXPECT_TRUE(logs.contains("can't have max with 2 ideals, no sense"));
    EXPECT_FLOAT_EQ(node->getScaleX(), 1);
}

TEST_F(LayoutMath, NearlyEqualScalesBecomeOneUniformScale) {
    kvUILayoutableNode* node = AddMeasured();
    // 0.2 * 1000 / 200 = 1 and 0.20001 * 500 / 100 = 1.00005
    node->AddLayout(Layout::create("l", {0, 0}, {0, 0}, {0.2f, 0.20001f}, NONE), ORIENTATION_BOTH);
    // Compared exactly, since the gap of 0.00005 must be gone and not just small.
    EXPECT_EQ(node->getScaleX(), node->getScaleY());
    // 0.21 * 500 / 100 = 1.05 is too far from 1 to be merged, so the stretch that was asked for
    // survives.
    node->AddLayout(Layout::create("l", {0, 0}, {0, 0}, {0.2f, 0.21f}, NONE), ORIENTATION_BOTH);
    EXPECT_NE(node->getScaleX(), node->getScaleY());
}

struct PositionCase {
    const char* name;
    // Zero reads both coordinates as fractions of the screen. The bits used in the table act on
    // one axis each and leave the other as it was.
    int32_t posType;
    engine::Vec2 position;
    engine::Vec2 expected; // bottom-left corner of the node, in points
};

class LayoutPositions : public LayoutMath, public ::testing::WithParamInterface<PositionCase> {};

// Points from the right or top count back from the last point, 999 or 499, so 30 gives 969 and
// 469, not 970 and 470. Node units use the node's own side: -1 node heights from the top is 500 -
// 100 = 400.
TEST_P(LayoutPositions, PositionTypeBitsReadThePosition) {
    const PositionCase& c = GetParam();
    kvUILayoutableNode* node = AddMeasured();
    // Only the keep bits may let these values through: KeepX expects x 77 with y from the layout,
    // and KeepY the reverse.
    node->setPosition(77, 33);
    // Pivot (0, 0) and scale 1: the node's corner goes exactly to the converted position.
    node->AddLayout(Layout::create("l", c.position, {0, 0}, NONE, NONE, c.posType), ORIENTATION_BOTH);
    EXPECT_NEAR(node->getPositionX(), c.expected.x, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), c.expected.y, 1e-3f);
}

// Screen 1000 x 500, aspect ratio 2; node 200 x 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutPositions,
    ::testing::Values(PositionCase{"Viewport", 0, {0.1f, 0.2f}, {100, 100}},
                      PositionCase{"XHeightUnits", Layout::POS_X_HEIGHT_UNITS, {0.1f, 0.2f}, {50, 100}},
                      PositionCase{"YWidthUnits", Layout::POS_Y_WIDTH_UNITS, {0.1f, 0.2f}, {100, 200}},
                      // top of the node at the top of the screen
                      PositionCase{
                          "YNodeHeightsFromTop", Layout::POS_Y_NODE_HEIGHTS_FROM_TOP, {0, -1}, {0, 400}},
                      PositionCase{"YNodeHeights", Layout::POS_Y_NODE_HEIGHTS, {0, 2}, {0, 200}},
                      PositionCase{"XNodeWidths", Layout::POS_X_NODE_WIDTHS, {1, 0}, {200, 0}},
                      PositionCase{"XPoints", Layout::POS_X_POINTS, {30, 0}, {30, 0}},
                      PositionCase{"XPointsFromRight", Layout::POS_X_POINTS_FROM_RIGHT, {30, 0}, {969, 0}},
                      PositionCase{"XPointsWinsOverFromRight",
                                   Layout::POS_X_POINTS | Layout::POS_X_POINTS_FROM_RIGHT,
                                   {30, 0},
                                   {30, 0}},
                      PositionCase{"YPointsFromTop", Layout::POS_Y_POINTS_FROM_TOP, {0, 30}, {0, 469}},
                      PositionCase{"YPoints", Layout::POS_Y_POINTS, {0, 30}, {0, 30}},
                      PositionCase{"YFromTopWinsOverPoints",
                                   Layout::POS_Y_POINTS_FROM_TOP | Layout::POS_Y_POINTS,
                                   {0, 30},
                                   {0, 469}},
                      PositionCase{"KeepX", Layout::POS_KEEP_X, {0.1f, 0.2f}, {77, 100}},
                      PositionCase{"KeepY", Layout::POS_KEEP_Y, {0.1f, 0.2f}, {100, 33}},
                      // node widths first (4 x 200 / 1000 = 0.8), then height units (0.8 / 2)
                      PositionCase{"NodeWidthsAndHeightUnits",
                                   Layout::POS_X_NODE_WIDTHS | Layout::POS_X_HEIGHT_UNITS,
                                   {4, 0},
                                   {400, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

// The anchor is the centre but the pivot is the top right corner, so placing has to convert
// between them. The scale is 0.5 * 1000 / 200 = 2.5 and the box 500 x 250, which puts the node's
// position at (750, 375).
TEST_F(LayoutMath, PivotPicksThePointOfTheScaledBoxThatLands) {
    kvUILayoutableNode* node = AddMeasured({0.5f, 0.5f});
    node->AddLayout(Layout::create("l", {1, 1}, {1, 1}, {0.5f, -1}, NONE), ORIENTATION_BOTH);
    engine::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMaxX(), 1000, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 500, 1e-3f);
    EXPECT_NEAR(box.size.width, 500, 1e-3f);
    EXPECT_EQ(node->ComputeLayoutedBBox(), box);
}

TEST_F(LayoutMath, SafeAreaOriginShiftsViewportPositions) {
    view.setSafeAreaInsets(40, 20, 0, 0); // screen 960 x 480 from (40, 20)
    // The new insets have to be taken in before the layout is applied.
    graphics.Update(0);
    kvUILayoutableNode* node = AddMeasured();
    node->AddLayout(Layout::create("l", {0.5f, 0}, {0, 0}, NONE, NONE), ORIENTATION_BOTH);
    // The fraction is taken of the reduced width and the origin added after: 0.5 * 960 + 40 = 520.
    // A y of 0 means the bottom of the safe area, 20.
    EXPECT_NEAR(node->getPositionX(), 40 + 480, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3f);
}

// Absolute takes the position as it stands and resets the scale to 1 and the opacity to 255,
// whatever the node had. The pivot, sizes, extra position bit and alpha of 20 are there so that
// using one of them would show.
TEST_F(LayoutMath, AbsoluteIgnoresEverythingElse) {
    kvUILayoutableNode* node = AddMeasured();
    node->setScale(4);
    node->setOpacity(10);
    node->AddLayout(Layout::create("l", {12, 34}, {1, 1}, {0.5f, 0.5f}, {0.1f, 0.1f},
                                   Layout::POS_ABSOLUTE | Layout::POS_X_POINTS_FROM_RIGHT, 20),
                    ORIENTATION_BOTH);
    EXPECT_EQ(node->getPosition(), engine::Vec2(12, 34));
    EXPECT_EQ(node->getScaleX(), 1);
    EXPECT_EQ(node->getScaleY(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(LayoutMath, AlphaGoesToTheNodeOnly) {
    kvUILayoutableNode* node = AddMeasured();
    engine::Node* child = engine::Node::create();
    node->addChild(child);
    node->AddLayout(Layout::create("l", {0, 0}, {0, 0}, NONE, NONE, 0, 90), ORIENTATION_BOTH);
    EXPECT_EQ(node->getOpacity(), 90);
    EXPECT_EQ(child->getOpacity(), 255);
}

struct UnmeasuredCase {
    const char* name;
    engine::Size content;
    engine::Size ideal;
};

class LayoutUnmeasured : public LayoutMath, public ::testing::WithParamInterface<UnmeasuredCase> {};

// A zero side would make the scale 0.5 * 1000 / 0 infinite. The layout then leaves the scale
// alone, and the position too, since the pivot offset depends on the scaled size; its alpha still
// goes through.
TEST_P(LayoutUnmeasured, KeepsScaleAndPositionInsteadOfInfinities) {
    const UnmeasuredCase& c = GetParam();
    kvUILayoutableNode* node = kvUILayoutableNode::create("unmeasured");
    node->setContentSize(c.content);
    scene->addChild(node);
    node->_InitNode();
    // Values the layout would not give: its own position would be near the screen's centre, (500,
    // 250).
    node->setPosition(11, 22);
    node->setScale(1.5f);
    node->AddLayout(Layout::create("l", {0.5f, 0.5f}, {0.5f, 0.5f}, c.ideal, NONE, 0, 128), ORIENTATION_BOTH);
    EXPECT_EQ(node->getPosition(), engine::Vec2(11, 22));
    EXPECT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getScaleY(), 1.5f);
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_TRUE(std::isfinite(node->GetAspect()));
    EXPECT_TRUE(std::isfinite(node->GetCenterRatios().x) && std::isfinite(node->GetCenterRatios().y));
}

// FlatBothIdeals could get a valid width scale, 0.5 * 1000 / 200 = 2.5, but one unusable side is
// enough to keep both scales.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutUnmeasured,
                         ::testing::Values(UnmeasuredCase{"EmptyWidthOnly", {0, 0}, {0.5f, -1}},
                                           UnmeasuredCase{"EmptyHeightOnly", {0, 0}, {-1, 0.5f}},
                                           UnmeasuredCase{"EmptyBothIdeals", {0, 0}, {0.5f, 0.5f}},
                                           UnmeasuredCase{"FlatWidthOnly", {200, 0}, {0.5f, -1}},
                                           UnmeasuredCase{"FlatBothIdeals", {200, 0}, {0.5f, 0.5f}},
                                           UnmeasuredCase{"ThinHeightOnly", {0, 100}, {-1, 0.5f}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LayoutMath, MeasuringProblemsAreLogged) {
    kvUILayoutableNode* orphan = kvUILayoutableNode::create("orphan");
    // No parent holds this node, so the test keeps its own reference while measuring.
    orphan->retain();
    orphan->_InitNode();
    orphan->release();
    EXPECT_TRUE(logs.contains("node needs a parent, you must do addChild before"));
    EXPECT_TRUE(logs.contains("couldn't init node properly"));
}

// No ideal size is asked for, so the position is still applied. An empty box gives the pivot (1,
// 1) nothing to shift by, which leaves 0.25 * 1000 and 0.5 * 500.
TEST_F(LayoutMath, NoSizeAtAllIsLoggedAndPlacesWithoutPivot) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("empty");
    scene->addChild(node);
    node->AddLayout(Layout::create("l", {0.25f, 0.5f}, {1, 1}, NONE, NONE), ORIENTATION_BOTH);
    EXPECT_TRUE(logs.contains("should not happen, we now support layouts without scale"));
    EXPECT_EQ(node->getPosition(), engine::Vec2(250, 250));
}

TEST(LayoutRecord, CloneInvertAndLog) {
    engine::RefPtr<kvUILayout> layout =
        kvUILayout::create("onscreen", {0.25f, 0.75f}, {0, 1}, {0.5f, -1}, {-1, 0.3f}, 0x20, 200);
    engine::RefPtr<kvUILayout> same = layout->Clone();
    engine::RefPtr<kvUILayout> renamed = layout->Clone("offscreen");
    EXPECT_EQ(same->name, "onscreen");
    EXPECT_EQ(renamed->name, "offscreen");
    EXPECT_EQ(renamed->position, layout->position);
    EXPECT_EQ(renamed->posType, 0x20);
    EXPECT_EQ(renamed->alpha, 200);
    // The pivot counted from the middle of the box: 0 - 0.5 and 1 - 0.5.
    EXPECT_EQ(layout->CenteredPivot(), engine::Vec2(-0.5f, 0.5f));

    // Swaps width and height of both sizes in place and returns the same record, so clone first if
    // the source must not change.
    EXPECT_EQ(same->InvertSizesXY(), same.get());
    EXPECT_EQ(same->idealSize, engine::Size(-1, 0.5f));
    EXPECT_EQ(same->maxSize, engine::Size(0.3f, -1));
    EXPECT_EQ(layout->idealSize, engine::Size(0.5f, -1)); // the clone is independent

    // The capture must exist before Log runs. Numbers print with one decimal, so 0.25 shows as 0.2
    // and 0.75 as 0.8, and the bits 0x20 print as decimal 32.
    engine::LogCapture logs;
    layout->Log();
    for (const char* line : {"Name: onscreen", "PosType: 32", "Pos: 0.2 0.8", "Piv: 0.0 1.0",
                             "IdealSize: 0.5 -1.0", "MaxSize: -1.0 0.3", "Alpha: 200"})
        EXPECT_TRUE(logs.contains(line)) << line;
}

TEST(LayoutHelpers, ItemsShareTheParentWithEqualSpacing) {
    // 3 items, spacing half an item: 4 spacings of 10 and 3 items of 20 fill 100.
    EXPECT_FLOAT_EQ(kvUILayoutHelpers::ItemWidthDependingOnParentSizeForAlignmentWithSpacing(100, 0.5f, 3),
                    20);
    // A spacing also stands before the first item, so its centre is 10 + 10 = 20; each next centre
    // is an item and a spacing further, 30.
    const float centres[] = {20, 50, 80};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(kvUILayoutHelpers::ComputePositionOfAlignedItemsWithSpacing(100, 123, 0.5f, 3, i),
                        centres[i]);
}

} // namespace
