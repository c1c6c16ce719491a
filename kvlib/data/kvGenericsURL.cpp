/*
 * Builds mail, store and share links and opens them through an installed opener. The application's
 * identity and the opener sit in one record behind a mutex, and each accessor locks it only while
 * reading or writing. Links built before SetGameInfo has run carry an empty short name or package.
 */
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <mutex>

const char* const kvGenerics::FacebookURL = "https://www.facebook.com/kelvarogames";
const char* const kvGenerics::TwitterURL = "https://twitter.com/kelvarogames";
const char* const kvGenerics::InstagramURL = "https://www.instagram.com/kelvarogames";
const char* const kvGenerics::DiscordURL = "https://discord.gg/kelvaro";
const char* const kvGenerics::WebURL = "https://www.kelvaro.com";
const char* const kvGenerics::PrivacyPolicyURL = "https://www.kelvaro.com/legal#privacy";
const char* const kvGenerics::TermsOfUseURL = "https://www.kelvaro.com/legal#terms";
const char* const kvGenerics::MAIL_DOMAIN = "kelvaro.com";
const char* const kvGenerics::PUBLISHER_NAME = "Kelvaro";
const char* const kvGenerics::SHARE_BASE_URL = "https://www.kelvaro.com";

namespace {

struct GameInfo {
    std::mutex mutex;
    std::string shortName;
    std::string platformShortName = "and";
    std::string package;
    kvGenerics::URLOpener opener;
};

GameInfo& Info() {
    // Built on first use, with initialisation the language makes thread-safe, so even calls from
    // another file's static initialisers find it ready.
    static GameInfo info;
    return info;
}

} // namespace

void kvGenerics::SetGameInfo(const std::string& shortName, const std::string& platformShortName,
                             const std::string& package) {
    GameInfo& info = Info();
    std::lock_guard lock(info.mutex);
    info.shortName = shortName;
    info.platformShortName = platformShortName;
    info.package = package;
}

std::string kvGenerics::GetGameShortName() {
    GameInfo& info = Info();
    std::lock_guard lock(info.mutex);
    return info.shortName;
}

void kvGenerics::SetURLOpener(URLOpener opener) {
    GameInfo& info = Info();
    std::lock_guard lock(info.mutex);
    info.opener = std::move(opener);
}

std::string kvGenerics::MailURL() {
    GameInfo& info = Info();
    std::lock_guard lock(info.mutex);
    return "mailto:" + info.shortName + "_" + info.platformShortName + "@" + MAIL_DOMAIN;
}

void kvGenerics::OpenURL(const std::string& url) {
    URLOpener opener;
    {
        GameInfo& info = Info();
        std::lock_guard lock(info.mutex);
        // The opener is copied here and called after the lock is released. An opener that calls
        // back into these functions would otherwise block on the mutex, which is not recursive.
        opener = info.opener;
    }
    if (!opener) {
        engine::log("no URL opener for %s", url.c_str());
        return;
    }
    opener(url);
}

std::string kvGenerics::MoreGamesURL() {
    return std::string("market://search?q=pub:") + PUBLISHER_NAME;
}

std::string kvGenerics::ShareURL(const std::string& text) {
    // GetGameShortName takes the lock itself, so it must not be held here. With short name "abc"
    // and empty text, the link's tail becomes "/share/abc?from=abc".
    std::string shortName = GetGameShortName();
    return std::string(SHARE_BASE_URL) + "/share/" + (text.empty() ? shortName : text) + "?from=" + shortName;
}

void kvGenerics::RateGame() {
    std::string package;
    {
        // The inner scope ends the lock before OpenURL, which takes the same mutex and would
        // deadlock if it were still held.
        GameInfo& info = Info();
        std::lock_guard lock(info.mutex);
        package = info.package;
    }
    OpenURL("market://details?id=" + package);
}
