/*
 * Checks the JSON that sceneToJson and sceneToJsonText write for a small node tree: the keys on a
 * node, the order of children, the boxes and the optional text. A shared fixture builds a scene
 * with a canvas root and one node beside it; the tests hang their own nodes under the canvas root
 * and read the result by child index. Those indices rest on the z orders given in SetUp, so a
 * change there moves what the tests look at.
 */
#include "platform/script/SceneJson.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <json/json.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

class SceneJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = engine::Scene::create();
        main = engine::Node::create();
        main->setName("main");
        // Where the game puts its canvas root: pixel centres.
        main->setPosition(0.5f, 0.5f);
        // The root is hidden, yet the tests expect its children and their boxes in the output:
        // visibility is written as a value and does not prune the tree.
        main->setVisible(false);
        scene->addChild(main);
        hud = engine::Node::create();
        hud->setName("hud");
        hud->setContentSize({50, 50});
        hud->setPosition(100, 100);
        // Added after main but with a lower z, so hud comes out as children[0] and main as
        // children[1].
        scene->addChild(hud, -1);
    }
    // Members are destroyed after TearDown, so the scene still holds its tree while the pool is
    // emptied.
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }

    engine::Node* add(engine::Node* parent, const char* name, engine::Vec2 at, engine::Size size, int z = 0) {
        engine::Node* n = engine::Node::create();
        n->setName(name);
        n->setPosition(at);
        n->setContentSize(size);
        parent->addChild(n, z);
        return n;
    }
    // A node without a box gives an empty vector, which differs from a box of four zeros.
    static std::vector<double> box(const Json::Value& node) {
        std::vector<double> out;
        for (const Json::Value& v : node["box"])
            out.push_back(v.asDouble());
        return out;
    }

    engine::RefPtr<engine::Scene> scene;
    engine::Node* main = nullptr;
    engine::Node* hud = nullptr;
};

TEST_F(SceneJsonTest, EveryNodeHasTheSameKeys) {
    engine::Node* a = add(main, "a", {1, 2}, {3, 4}, 5);
    a->setTag(7);
    a->setOpacity(128);
    Json::Value root = sceneToJson(*scene, {main, nullptr});
    EXPECT_EQ(root["type"].asString(), "Scene");
    ASSERT_EQ(root["children"].size(), 2u);
    // Child order is drawing order: z -1 first.
    EXPECT_EQ(root["children"][0]["name"].asString(), "hud");
    const Json::Value& m = root["children"][1];
    EXPECT_EQ(m["visible"].asBool(), false);
    const Json::Value& j = m["children"][0];
    for (const char* key : {"name", "tag", "type", "visible", "opacity", "z", "box", "children"})
        EXPECT_TRUE(j.isMember(key)) << key;
    EXPECT_EQ(j["name"].asString(), "a");
    EXPECT_EQ(j["tag"].asInt(), 7);
    EXPECT_EQ(j["type"].asString(), "Node");
    EXPECT_EQ(j["visible"].asBool(), true);
    EXPECT_EQ(j["opacity"].asInt(), 128);
    EXPECT_EQ(j["z"].asInt(), 5);
    EXPECT_TRUE(j["children"].isArray());
    EXPECT_FALSE(j.isMember("text"));
}

// Boxes are in the canvas root's space (canvas pixels), through every transform in between, and
// only for the canvas tree.
TEST_F(SceneJsonTest, BoxesAreCanvasPixels) {
    engine::Node* panel = add(main, "panel", {10, 20}, {40, 30});
    // The scale reaches the child too: inner starts at 10 + 2*1 = 12 and 20 + 2*2 = 24, and its 3
    // by 4 becomes 6 by 8.
    panel->setScale(2);
    add(panel, "inner", {1, 2}, {3, 4});
    engine::Node* mirrored = add(main, "mirrored", {50, 60}, {6, 2});
    // Flipped about x = 50, the node covers 44 to 50; the box still starts at the lower edge with
    // a positive width.
    mirrored->setScaleX(-1);
    engine::Node* centred = add(main, "centred", {64, 96}, {10, 20});
    // The position now names the middle, so the box starts at 64 - 5 = 59 and 96 - 10 = 86.
    centred->setAnchorPoint({0.5f, 0.5f});
    engine::Node* turned = add(main, "turned", {0, 0}, {4, 2});
    turned->setRotation(90);

    Json::Value root = sceneToJson(*scene, {main, nullptr});
    EXPECT_FALSE(root.isMember("box"));
    EXPECT_FALSE(root["children"][0].isMember("box")) << "outside the canvas";
    const Json::Value& m = root["children"][1];
    // The root's own offset of half a pixel does not show, because boxes are measured in its
    // space.
    EXPECT_EQ(box(m), (std::vector<double>{0, 0, 0, 0}));
    const Json::Value& p = m["children"][0];
    EXPECT_EQ(box(p), (std::vector<double>{10, 20, 80, 60}));
    EXPECT_EQ(box(p["children"][0]), (std::vector<double>{12, 24, 6, 8}));
    EXPECT_EQ(box(m["children"][1]), (std::vector<double>{44, 60, 6, 2}));
    EXPECT_EQ(box(m["children"][2]), (std::vector<double>{59, 86, 10, 20}));
    EXPECT_EQ(box(m["children"][3]), (std::vector<double>{0, -4, 2, 4})) << "clockwise quarter turn";
}

TEST_F(SceneJsonTest, WithoutCanvasRootThereAreNoBoxes) {
    add(main, "a", {1, 2}, {3, 4});
    Json::Value root = sceneToJson(*scene, {});
    EXPECT_FALSE(root["children"][1].isMember("box"));
    EXPECT_FALSE(root["children"][1]["children"][0].isMember("box"));
}

TEST_F(SceneJsonTest, TextComesFromTheProvider) {
    engine::Node* label = add(main, "label", {0, 0}, {1, 1});
    SceneJsonOptions options{main, [label](const engine::Node& n) -> std::optional<std::string> {
                                 if (&n == label) return "SCORE 12";
                                 return std::nullopt;
                             }};
    Json::Value root = sceneToJson(*scene, options);
    EXPECT_EQ(root["children"][1]["children"][0]["text"].asString(), "SCORE 12");
    EXPECT_FALSE(root["children"][1].isMember("text"));
}

TEST_F(SceneJsonTest, TextFormParsesBack) {
    // The quotes and the newline need escaping to survive the round trip. 10.7f is slightly below
    // 10.7 as a double, so printing every digit would give 10.69999 and more.
    add(main, "odd \"name\"\n", {10.7f, 0.1f}, {1, 1});
    std::string text = sceneToJsonText(*scene, {main, nullptr});
    Json::Value parsed;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) << errors;
    const Json::Value& n = parsed["children"][1]["children"][0];
    EXPECT_EQ(n["name"].asString(), "odd \"name\"\n");
    EXPECT_NEAR(n["box"][0].asDouble(), 10.7, 1e-6);
    EXPECT_EQ(text.find("10.69999"), std::string::npos) << "no float noise in the file";
}

} // namespace
} // namespace platform
