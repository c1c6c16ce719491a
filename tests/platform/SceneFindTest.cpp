// "tap @PATH" finds its node in the live scene the way scripts/scene-node reads a dump.
#include "platform/script/SceneFind.h"
#include "platform/script/Script.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace platform {
namespace {

Json::Value parse(const std::string& text) {
    Json::Value root;
    std::istringstream in(text);
    in >> root;
    return root;
}

// A scene: the canvas root "main" holding a menu with two buttons, a hidden popup above them, a
// label reading "12" and a group whose only drawn node is its child.
const char* const SCENE = R"({"name":"","visible":true,"opacity":255,"children":[
 {"name":"main","visible":false,"opacity":255,"box":[0,0,128,192],"children":[
  {"name":"menu_btn","visible":true,"opacity":255,"box":[0,0,0,0],"children":[
   {"name":"settings","visible":true,"opacity":255,"box":[114,1,13,13],"children":[]},
   {"name":"stats","visible":true,"opacity":255,"box":[100,1,13,13],"children":[]}]},
  {"name":"levels","visible":true,"opacity":255,"box":[0,0,0,0],"children":[
   {"name":"button","visible":true,"opacity":255,"box":[10,100,16,16],"children":[
    {"name":"","visible":true,"opacity":255,"text":"11","box":[14,104,8,8],"children":[]}]},
   {"name":"button","visible":true,"opacity":255,"box":[30,100,16,16],"children":[
    {"name":"","visible":true,"opacity":255,"text":"12","box":[34,104,8,8],"children":[]}]}]},
  {"name":"popup","visible":false,"opacity":255,"box":[0,0,128,192],"children":[
   {"name":"settings","visible":true,"opacity":255,"box":[50,50,20,20],"children":[]}]},
  {"name":"faded","visible":true,"opacity":0,"box":[0,0,10,10],"children":[]},
  {"name":"offcanvas","visible":true,"opacity":255,"box":[200,10,10,10],"children":[]},
  {"name":"group","visible":true,"opacity":255,"box":[0,0,0,0],"children":[
   {"name":"part","visible":true,"opacity":255,"box":[60,150,9,9],"children":[]}]}]}]})";

TEST(SceneFind, ReadsPathsAsTheDumpReaderDoes) {
    const Json::Value scene = parse(SCENE);
    struct Case {
        const char* what;
        std::optional<std::pair<float, float>> at;
    };
    const Case cases[] = {
        {"menu_btn/settings", std::pair{120.5f, 7.5f}}, // the hidden popup's own "settings" does not count
        {"settings", std::pair{120.5f, 7.5f}},
        {"stats", std::pair{106.5f, 7.5f}},
        {"levels/button \"12\"", std::nullopt}, // the text is on the label under the button
        {"button/ \"12\"", std::pair{38.0f, 108.0f}},
        {"button", std::pair{38.0f, 108.0f}}, // the topmost of two: the last drawn
        {"group", std::pair{64.5f, 154.5f}},  // drawn nothing itself: what is under it
        {"faded", std::nullopt},
        {"offcanvas", std::nullopt},
        {"nothing", std::nullopt},
        {"tings", std::nullopt}, // whole names only
    };
    for (const Case& c : cases) {
        const std::optional<CanvasPoint> found = findShownNode(scene, c.what);
        ASSERT_EQ(found.has_value(), c.at.has_value()) << c.what;
        if (!found) continue;
        EXPECT_FLOAT_EQ(found->x, c.at->first) << c.what;
        EXPECT_FLOAT_EQ(found->y, c.at->second) << c.what;
    }
}

TEST(SceneFind, TapByNameIsAScriptLineOfItsOwn) {
    const Script script =
        parseScript("frames 1\ntap @menu_btn/settings\ntap @levels/button \"12\"\ntap 3 4\n");
    ASSERT_FALSE(script.error) << script.error->message();
    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[1].kind, ScriptCommand::Kind::TAP);
    EXPECT_EQ(script.commands[1].target, "menu_btn/settings");
    EXPECT_EQ(script.commands[2].target, "levels/button \"12\"");
    EXPECT_TRUE(script.commands[3].target.empty());
    EXPECT_TRUE(parseScript("frames 1\ntap @\n").error);
}

} // namespace
} // namespace platform
