/*
 * Tests how the device layer picks a language code, opens URLs and reports the screen density. The
 * language comes from an override if one is set, else from the locale variables, and is mapped
 * through a fixed table with English as the fallback. URLs go to a hook if there is one, else they
 * are only logged or handed to an opener program, depending on the mode. All of this is static
 * state, so the fixture resets it before and after each test.
 */
#include "engine/io/Device.h"

#include "TempDir.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace engine;
using engine::testing_support::ScopedEnv;
using engine::testing_support::TempDir;

namespace {

class DeviceTest : public testing::Test {
  protected:
    void SetUp() override { Device::reset(); }
    void TearDown() override { Device::reset(); }
};

struct LocaleCase {
    const char* locale;
    LanguageType expected;
};

class DeviceLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(DeviceLocale, MapsToTheLanguageCode) {
    // The expected enum value is cast because the function returns a plain int code; the locale is
    // printed to tell the cases apart when one fails.
    EXPECT_EQ(Device::languageCodeForLocale(GetParam().locale), static_cast<int>(GetParam().expected))
        << GetParam().locale;
}

// Only the language part decides, whatever its case and whatever follows it: "FR_fr", "pt-PT" and
// "de_DE@euro" are all recognised. It must match as a whole, so "fra_FR" is not shortened to "fr"
// and falls back to English.
INSTANTIATE_TEST_SUITE_P(
    Locales, DeviceLocale,
    testing::Values(
        LocaleCase{"en_US.UTF-8", LanguageType::ENGLISH}, LocaleCase{"zh_CN.UTF-8", LanguageType::CHINESE},
        LocaleCase{"zh_TW", LanguageType::CHINESE}, LocaleCase{"fr_FR.UTF-8", LanguageType::FRENCH},
        LocaleCase{"fr_CA", LanguageType::FRENCH}, LocaleCase{"it_IT", LanguageType::ITALIAN},
        LocaleCase{"de_DE@euro", LanguageType::GERMAN}, LocaleCase{"es_ES", LanguageType::SPANISH},
        LocaleCase{"nl_NL.UTF-8", LanguageType::DUTCH}, LocaleCase{"ru_RU.KOI8-R", LanguageType::RUSSIAN},
        LocaleCase{"ko_KR.UTF-8", LanguageType::KOREAN}, LocaleCase{"ja_JP.eucJP", LanguageType::JAPANESE},
        LocaleCase{"pt_BR.UTF-8", LanguageType::PORTUGUESE}, LocaleCase{"pt-PT", LanguageType::PORTUGUESE},
        LocaleCase{"nb_NO.UTF-8", LanguageType::NORWEGIAN}, LocaleCase{"nn_NO", LanguageType::NORWEGIAN},
        LocaleCase{"no", LanguageType::NORWEGIAN}, LocaleCase{"pl_PL", LanguageType::POLISH},
        LocaleCase{"tr_TR.UTF-8", LanguageType::TURKISH}, LocaleCase{"da_DK", LanguageType::DANISH},
        LocaleCase{"th_TH.UTF-8", LanguageType::THAI}, LocaleCase{"FR_fr", LanguageType::FRENCH},
        // Languages outside the table, and locales naming none, count as English.
        LocaleCase{"hu_HU.UTF-8", LanguageType::ENGLISH}, LocaleCase{"sr_RS@latin", LanguageType::ENGLISH},
        LocaleCase{"C", LanguageType::ENGLISH}, LocaleCase{"C.UTF-8", LanguageType::ENGLISH},
        LocaleCase{"POSIX", LanguageType::ENGLISH}, LocaleCase{"", LanguageType::ENGLISH},
        LocaleCase{"fra_FR", LanguageType::ENGLISH}, LocaleCase{"_FR", LanguageType::ENGLISH}));

TEST(DeviceLanguageIds, EveryCodeOfTheTableRoundTripsThroughItsId) {
    const std::pair<int, const char*> table[] = {
        {0, "en"}, {1, "zh"}, {2, "fr"},  {3, "it"},  {4, "de"},  {5, "es"},  {6, "nl"},  {7, "ru"},
        {8, "ko"}, {9, "ja"}, {11, "pt"}, {13, "no"}, {14, "pl"}, {15, "tr"}, {20, "da"}, {21, "th"}};
    // A bare id such as "fr" is also a valid locale, so the id from one function can be fed to the
    // other: 2 gives "fr", and "fr" gives 2 again.
    for (const auto& [code, id] : table) {
        EXPECT_STREQ(Device::languageIdForCode(code), id);
        EXPECT_EQ(Device::languageCodeForLocale(id), code);
    }
    // These codes lie in the gaps of the table or outside its ends, and each gives the fallback id
    // rather than a null pointer.
    for (int other : {10, 12, 16, 19, 22, -1})
        EXPECT_STREQ(Device::languageIdForCode(other), "en");
}

TEST_F(DeviceTest, EnvironmentIsReadInPrecedenceOrder) {
    // Each variable names a different language, so the code tells which one was read: 4 is German
    // from LC_ALL, 9 Japanese from LC_MESSAGES, 2 French from LANG, and 0 English when none is
    // left. They are taken away in that order, highest precedence first.
    ScopedEnv all("LC_ALL", std::string("de_DE.UTF-8"));
    ScopedEnv messages("LC_MESSAGES", std::string("ja_JP.UTF-8"));
    ScopedEnv lang("LANG", std::string("fr_FR.UTF-8"));
    EXPECT_EQ(Device::getLanguageCode(), 4);
    {
        ScopedEnv emptyAll("LC_ALL", std::string("")); // set but empty: skipped
        EXPECT_EQ(Device::getLanguageCode(), 9);
        ScopedEnv noMessages("LC_MESSAGES", std::nullopt);
        EXPECT_EQ(Device::getLanguageCode(), 2);
        ScopedEnv noLang("LANG", std::nullopt);
        EXPECT_EQ(Device::getLanguageCode(), 0);
    }
}

TEST_F(DeviceTest, OverrideWinsOverTheEnvironmentUntilCleared) {
    ScopedEnv all("LC_ALL", std::string("ru_RU.UTF-8"));
    // 21 is Thai while the environment says Russian, 7, so the two sources cannot be confused.
    // Both clearLanguageOverride() and reset() must bring back 7.
    Device::setLanguageOverride(21);
    EXPECT_EQ(Device::getLanguageCode(), 21);
    Device::clearLanguageOverride();
    EXPECT_EQ(Device::getLanguageCode(), 7);
    Device::setLanguageOverride(2);
    Device::reset();
    EXPECT_EQ(Device::getLanguageCode(), 7);
}

TEST_F(DeviceTest, HookCapturesEveryURLAndDecidesTheResult) {
    // Filled by the hook through a reference, so it also records the URL that the hook turns down.
    std::vector<std::string> seen;
    Device::setURLMode(Device::URLMode::OPEN); // the hook still takes precedence
    Device::setURLHook([&](const std::string& url) {
        seen.push_back(url);
        return url != "market://fail";
    });
    EXPECT_TRUE(Device::openURL("market://details?id=com.kelvaro.quarn"));
    EXPECT_FALSE(Device::openURL("market://fail"));
    EXPECT_EQ(seen, (std::vector<std::string>{"market://details?id=com.kelvaro.quarn", "market://fail"}));
    EXPECT_TRUE(Device::setURLHook({}));
}

TEST_F(DeviceTest, LogOnlyIsTheDefaultAndRefusesOddURLs) {
    LogCapture capture;
    EXPECT_EQ(Device::getURLMode(), Device::URLMode::LOG_ONLY);
    // In this mode a well-formed URL counts as a success although nothing is started.
    EXPECT_TRUE(Device::openURL("https://example.org/privacy#terms"));
    EXPECT_TRUE(capture.contains("Device: open URL https://example.org/privacy#terms (not opened"));
    // Refused are an empty URL, one with a leading dash, which a program could take for an option,
    // and one with a line break. The capture is cleared each time so that every refusal has to log
    // its own line.
    for (const char* bad : {"", "--help", "-x", "http://a\nb"}) {
        capture.clear();
        EXPECT_FALSE(Device::openURL(bad)) << bad;
        EXPECT_TRUE(capture.contains("Device: refusing to open URL")) << bad;
    }
}

// The opener runs on its own after openURL() returns, so its output is polled for: 500 tries of 10
// ms, about five seconds. On a timeout the placeholder text makes the comparison fail with a
// readable message.
std::string readWhenPresent(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // The script writes a final marker, so a half-written file is not taken.
        std::string content = text.str();
        // The size is tested first because size() - 4 on a shorter text would wrap round to a huge
        // position.
        if (content.size() >= 4 && content.compare(content.size() - 4, 4, "<end") == 0)
            return content.substr(0, content.size() - 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(no output)";
}

TEST_F(DeviceTest, OpenerGetsTheURLAsOneArgumentWithNoShellInBetween) {
    TempDir dir;
    std::string out = dir / "args.txt";
    // The script writes its argument count, a bar, its first argument and the end marker. A URL
    // split at a space would therefore give a count above 1 and a shortened text.
    std::string script =
        dir.put("opener.sh",
                "#!/bin/sh\n{ printf '%s|' \"$#\"; printf '%s' \"$1\"; printf '<end'; } > '" + out + "'\n");
    ::chmod(script.c_str(), 0755);
    Device::setURLOpener(script);
    Device::setURLMode(Device::URLMode::OPEN);

    // Everything a shell would act on: separators, substitutions, globbing, quotes, spaces.
    std::string pwned = dir / "pwned";
    std::string url =
        "http://x/?a=1;touch " + pwned + "&b=$(touch " + pwned + ")`touch " + pwned + "`|'q' \"d\" *";
    LogCapture capture;
    ASSERT_TRUE(Device::openURL(url));
    EXPECT_EQ(readWhenPresent(out), "1|" + url);
    // Checked after the opener's output has arrived. A shell reading the URL would have run one of
    // the touch commands and created this file.
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST_F(DeviceTest, MissingOpenerFailsWithALogLine) {
    LogCapture capture;
    Device::setURLOpener("/nonexistent/quarn-opener");
    Device::setURLMode(Device::URLMode::OPEN);
    // The failed start has to reach the caller as the result, not just end the launched process.
    EXPECT_FALSE(Device::openURL("https://example.org"));
    EXPECT_TRUE(capture.contains("Device: cannot start /nonexistent/quarn-opener"));
}

TEST_F(DeviceTest, DpiIsUnknownUntilSet) {
    EXPECT_EQ(Device::getDPI(), 0);
    Device::setDPI(320);
    EXPECT_EQ(Device::getDPI(), 320);
    Device::reset();
    EXPECT_EQ(Device::getDPI(), 0);
}

} // namespace
