/*
 * Checks the text messages between kvGame and the platform in both directions. Incoming ones enter
 * by name through CallFromJava or CallFromPlatform and end in kvGame's statics, a log line, an
 * analytics event or a service; outgoing ones and number formatting go to the installed
 * kvPlatformHost, with a defined result when there is none. Most results live in statics, so
 * PlatformStatics resets them around the tests that change them. The notification origin is the
 * one message with a delay: it is stored first and reported by later UpdateNotificationOrigin
 * calls.
 */
#include "PlatformTestSupport.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvNotifications.h"
#include "kvlib/core/kvPlatformHost.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/text/kvLanguages.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Installs a reporter but no host; tests that need a host create a RecordingHost themselves. As
// the first member, statics is reset before the others exist and again after they are gone.
class PlatformMessages : public ::testing::Test {
  protected:
    PlatformStatics statics;
    engine::LogCapture logs;
    RecordingReporter analytics;
};

struct InstantCase {
    bool before;
    std::string text;
    bool after;
};

class InstantMessage : public PlatformMessages, public ::testing::WithParamInterface<InstantCase> {};

TEST_P(InstantMessage, OnlyTheTextOneSetsTheFlag) {
    const InstantCase& c = GetParam();
    // The flag starts from a chosen value, so a row going from true to false proves that the
    // message writes the flag instead of leaving it alone.
    kvGame::_googleplay_instant = c.before;
    CallFromJava("googleplay_instant", c.text);
    EXPECT_EQ(kvGame::_googleplay_instant, c.after);
    EXPECT_TRUE(logs.contains("IsInstant: " + c.text));
}

// The whole text is compared with "1": "11" is no prefix match, " 1" is not trimmed, and "true"
// counts as false.
INSTANTIATE_TEST_SUITE_P(Texts, InstantMessage,
                         ::testing::Values(InstantCase{false, "1", true}, InstantCase{true, "1", true},
                                           InstantCase{true, "true", false}, InstantCase{true, "11", false},
                                           InstantCase{true, "", false}, InstantCase{true, "0", false},
                                           InstantCase{true, " 1", false}));

struct LogCase {
    std::string text;
    std::string line;
};

class LogMessage : public PlatformMessages, public ::testing::WithParamInterface<LogCase> {};

// "Ads:state:loaded:1" splits into the tag "Ads" and the message "state:loaded:1". Without a colon
// the whole text is the tag and the message is empty, hence the trailing ": ".
TEST_P(LogMessage, SplitsAtTheFirstColon) {
    CallFromJava("log", GetParam().text);
    // Compares the complete log, so an extra line would fail as well.
    EXPECT_EQ(logs.text(), GetParam().line + "\n");
}

// The last row checks that percent signs come out as written, which they would not if the text
// were used as a format string.
INSTANTIATE_TEST_SUITE_P(Texts, LogMessage,
                         ::testing::Values(LogCase{"Java:started", "Java: started"},
                                           LogCase{"Ads:state:loaded:1", "Ads: state:loaded:1"},
                                           LogCase{"no colon", "no colon: "}, LogCase{":bare", ": bare"},
                                           LogCase{"Fmt:%s %d %n", "Fmt: %s %d %n"}));

TEST_F(PlatformMessages, StartUpMessagesSetTheStatics) {
    CallFromJava("cachedir", "/tmp/cache/");
    CallFromJava("version_name", "1.2.3");
    EXPECT_EQ(kvGame::_cache_dir, "/tmp/cache/");
    EXPECT_EQ(kvGame::_version_name, "1.2.3");
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(PlatformMessages, AnEmptyListReadsAsOneEmptyText) {
    // Both statics start with something other than the expected result, so the empty message has
    // to overwrite them.
    kvGame::_cache_dir = "/old/";
    kvGame::_googleplay_instant = true;
    kvGame::CallFromPlatform("cachedir", {});
    kvGame::CallFromPlatform("googleplay_instant", {});
    kvGame::CallFromPlatform("log", {});
    EXPECT_EQ(kvGame::_cache_dir, "");
    EXPECT_FALSE(kvGame::_googleplay_instant);
    // The newline in the search shows that nothing follows the colon; without it a line with a
    // value would match too.
    EXPECT_NE(logs.text().find("IsInstant: \n"), std::string::npos);
}

TEST_F(PlatformMessages, FourTextsGiveTheFirstToTheHandler) {
    CallFromJava4("version_name", "2.0", "b", "c", "d");
    EXPECT_EQ(kvGame::_version_name, "2.0");
}

TEST_F(PlatformMessages, ShareComponentIsReportedWhenAnalyticsExists) {
    CallFromJava("share_component", "com.example/.Chooser");
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0],
              (RecordingReporter::Event{"share_component", "info", "com.example/.Chooser"}));
}

// Uses no fixture because the fixture would install a reporter. With neither analytics nor
// notifications alive, both messages must end quietly, without even a log line.
TEST(PlatformMessagesWithoutServices, ReachNoMissingService) {
    PlatformStatics statics;
    engine::LogCapture logs;
    CallFromJava("share_component", "x");
    CallFromJava("notificationregister", "token");
    EXPECT_EQ(logs.text(), "");
}

TEST_F(PlatformMessages, UnknownNamesAreLogged) {
    CallFromJava("nosuchmessage", "x");
    CallFromJava("Log", "Tag:text"); // names match exactly
    EXPECT_TRUE(logs.contains("not implemented call from platform (nosuchmessage)"));
    EXPECT_TRUE(logs.contains("not implemented call from platform (Log)"));
}

TEST_F(PlatformMessages, NotificationRegisterReachesTheService) {
    RecordingHost host;
    kvNotifications notifications;
    std::vector<std::string> tokens;
    // The callback is kept by the service until the platform's answer comes in as a separate
    // message.
    notifications.AskPermissions([&](const std::string& token) { tokens.push_back(token); });
    CallFromJava("notificationregister", "abc");
    EXPECT_EQ(tokens, std::vector<std::string>{"abc"});
}

// The application object runs this countdown every frame.
TEST_F(PlatformMessages, NotificationOriginIsReportedOnceWhenTheDelayRunsOut) {
    CallFromJava("notificationorigin", "daily");
    EXPECT_EQ(kvGame::_notification_origin, "daily");
    EXPECT_FLOAT_EQ(kvGame::_notification_origin_delay, 3);
    // Five steps of 0.5 use up 2.5 of the 3 seconds. The sixth lands on exactly 0, without
    // rounding error, since halves are exact in binary.
    for (int frame = 0; frame < 5; ++frame)
        kvGame::UpdateNotificationOrigin(0.5f);
    EXPECT_TRUE(analytics.events.empty());
    kvGame::UpdateNotificationOrigin(0.5f); // exactly 0 counts
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], (RecordingReporter::Event{"notification_origin", "origin", "daily"}));
    // Reporting clears both the origin and the delay, so the ten further seconds below add no
    // second event.
    EXPECT_EQ(kvGame::_notification_origin, "");
    EXPECT_EQ(kvGame::_notification_origin_delay, 0);
    for (int frame = 0; frame < 10; ++frame)
        kvGame::UpdateNotificationOrigin(1);
    EXPECT_EQ(analytics.events.size(), 1u);
}

TEST_F(PlatformMessages, ASecondOriginRestartsTheCountdown) {
    CallFromJava("notificationorigin", "first");
    kvGame::UpdateNotificationOrigin(2);
    CallFromJava("notificationorigin", "second");
    // Four seconds have passed in all, but the second message set the delay back to 3, so 1 second
    // is left. The next step of 1.5 goes below zero and reports "second"; "first" was overwritten
    // and is not reported.
    kvGame::UpdateNotificationOrigin(2);
    EXPECT_TRUE(analytics.events.empty());
    kvGame::UpdateNotificationOrigin(1.5f);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].value, "second");
}

TEST_F(PlatformMessages, CallsToThePlatformReachTheHost) {
    RecordingHost host;
    kvGame::CallToPlatform("ad_muted", "on");
    kvGame::CallToPlatform("share", std::vector<std::string>{"text", "/tmp/image.png"});
    // An empty outgoing list stays empty, whereas an empty incoming list is read as one empty
    // text.
    kvGame::CallToPlatform("empty", std::vector<std::string>{});
    EXPECT_EQ(host.sent, (std::vector<PlatformMessage>{
                             {"ad_muted", {"on"}}, {"share", {"text", "/tmp/image.png"}}, {"empty", {}}}));
}

TEST_F(PlatformMessages, CallsWithoutAHostAreLoggedAndDropped) {
    kvGame::CallToPlatform("ad_muted", "off");
    EXPECT_TRUE(logs.contains("ad_muted"));
}

TEST_F(PlatformMessages, NumbersAreFormattedByTheHost) {
    RecordingHost host;
    // The expected text comes from the host itself, so this checks the forwarding and not a
    // format.
    EXPECT_EQ(kvGame::FormatFromCPP(1.5f, 2), host.FormatFromCPP(1.5f, 2));
}

struct FormatCase {
    std::optional<int32_t> language; // none: no localisation service
    float value;
    int decimals;
    std::string text;
};

// With no host installed kvGame formats the number itself, using the language of kvLoc if one
// exists.
class FormatWithoutHost : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatWithoutHost, WritesTheLanguagesDigits) {
    const FormatCase& c = GetParam();
    // TestMode is static, so the old value is kept and put back before the check.
    bool testMode = kvTest::TestMode;
    kvTest::TestMode = true; // no font files needed to choose a language
    std::optional<kvLoc> loc;
    if (c.language) {
        loc.emplace();
        loc->SetLanguage(*c.language);
    }
    std::string text = kvGame::FormatFromCPP(c.value, c.decimals);
    kvTest::TestMode = testMode;
    EXPECT_EQ(text, c.text);
}

// The rows cover rounding (3.14159 to 3 decimals gives "3.142", -12.76 to 1 gives "-12.8"), no
// separator at 0 decimals, and the French decimal comma.
INSTANTIATE_TEST_SUITE_P(Values, FormatWithoutHost,
                         ::testing::Values(FormatCase{std::nullopt, 1.5f, 2, "1.50"},
                                           FormatCase{std::nullopt, 3.14159f, 3, "3.142"},
                                           FormatCase{std::nullopt, 2.0f, 0, "2"},
                                           FormatCase{std::nullopt, -12.76f, 1, "-12.8"},
                                           FormatCase{kvLanguages::FRENCH, 1.5f, 2, "1,50"},
                                           FormatCase{kvLanguages::ENGLISH, 0.76f, 1, "0.8"}));

TEST(PlatformActivityResult, GoesToTheInstalledHandler) {
    int request = 0, result = 0;
    // These two serve just as distinct addresses; the handler has to receive the same pointers
    // that were passed in.
    int activity = 0, intent = 0;
    void* seenActivity = nullptr;
    void* seenIntent = nullptr;
    kvPlatformHost::SetActivityResultHandler([&](void* a, int req, int res, void* i) {
        seenActivity = a;
        request = req;
        result = res;
        seenIntent = i;
    });
    nativeOnActivityResult(&activity, 9001, -1, &intent);
    // The handler refers to local variables, so it must be removed before the test ends. Were it
    // still called below, request would become 1 instead of staying 9001.
    kvPlatformHost::SetActivityResultHandler(nullptr);
    nativeOnActivityResult(&activity, 1, 2, &intent); // no handler: nothing happens
    EXPECT_EQ(seenActivity, &activity);
    EXPECT_EQ(seenIntent, &intent);
    EXPECT_EQ(request, 9001);
    EXPECT_EQ(result, -1);
}

} // namespace
