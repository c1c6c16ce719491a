#include "engine/io/Clipboard.h"
#include "engine/io/FileUtils.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using engine::Clipboard;

TEST(ClipboardTest, WithoutAHookTheTextGoesToTheStandInFileThenToTheHook) {
    engine::testing_support::TempDir dir;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(dir.path());
    Clipboard::setHook(nullptr);
    ASSERT_TRUE(Clipboard::setText("first line"));
    ASSERT_TRUE(Clipboard::setText("Quarn du jour 2026-12-28 : 1:02, série 3"));
    std::ifstream in(files->getWritablePath() + Clipboard::STAND_IN_FILE, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Quarn du jour 2026-12-28 : 1:02, série 3")
        << "the last text replaces the one before";

    // The hook holds a reference to this string, so it has to be cleared before the string goes.
    std::string received;
    Clipboard::setHook([&received](const std::string& text) {
        received = text;
        return false;
    });
    EXPECT_FALSE(Clipboard::setText("to the desktop")) << "the hook's answer is the result";
    EXPECT_EQ(received, "to the desktop");
    Clipboard::setHook(nullptr);
    engine::FileUtils::reset();
}
