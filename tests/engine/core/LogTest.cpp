#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, BytesATerminalWouldActOnAreWrittenAsEscapes) {
    const struct {
        std::string text, printable;
    } cases[] = {
        {"plain text, Zoé 2", "plain text, Zoé 2"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {"two\nlines\r\nand\ta tab", "two\\nlines\\r\\nand\\ta tab"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"bell\a del\x7f", "bell\\x07 del\\x7f"},
        // C1 controls in UTF-8 (CSI, NEL); letters around them stay.
        {"\xc2\x9b"
         "2J \xc2\x85 \xc2\xa0\xc3\xa9",
         "\\u009b2J \\u0085 \xc2\xa0\xc3\xa9"},
        {"\xc2", "\xc2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::printable(c.text), c.printable) << c.printable;
        engine::LogCapture log;
        engine::log("value \"%s\"", c.text.c_str());
        // A NUL ends the C string: what was logged is the text up to it.
        const std::string logged = engine::printable(c.text.substr(0, c.text.find('\0')));
        EXPECT_EQ(log.text(), "value \"" + logged + "\"\n") << c.printable;
    }
}

} // namespace
