#include "main/GameHost.h"

#include "game/ads/HouseAdPanel.h"
#include "game/app/QuarnHost.h"
#include "game/config/Config.h"
#include "game/config/ConfigDownloader.h"
#include "game/daily/DailyClock.h"
#include "game/online/DailyBoards.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveLanguage.h"
#include "game/ui/LeaderboardPopup.h"
#include "platform/Restart.h"
#include "platform/ads/DesktopAdNetwork.h"
#include "platform/bridge/JavaSide.h"
#include "platform/online/DesktopPlayGames.h"
#include "platform/online/NetworkAccount.h"
#include "platform/sdk/SdkStandIns.h"

#include "kvlib/ads/kvAdAdMobFirebase.h"
#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/data/kvRandom.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scheduler.h"

#include <memory>

namespace {

// The particles' seed of headless runs, in place of the time.
constexpr uint32_t REPEATABLE_SEED = 20240601;

#ifdef __EMSCRIPTEN__
constexpr const char* BUILD_KIND = "-web";
#else
constexpr const char* BUILD_KIND = "-desktop";
#endif

// The game server's account: its boards in the game's leaderboard popup, its queue sent every frame.
std::shared_ptr<NetworkAccount> InstallNetworkAccount(const std::string& url) {
    auto account = std::make_shared<NetworkAccount>(url, engine::FileUtils::getInstance()->getWritablePath() +
                                                             "online/");
    NetworkAccount::InstallFactory(account);
    account->SetBoardScreen([](const NetworkAccount::Board& board) {
        std::vector<LeaderboardPopup::Row> shown;
        for (const NetworkAccount::BoardRow& row : board.rows)
            shown.push_back(
                {static_cast<int32_t>(row.rank), row.name,
                 DailyBoards::FormatScore(board.id, static_cast<uint64_t>(std::max<int64_t>(0, row.score))),
                 row.mine});
        kvLoc* loc = kvLoc::Get();
        std::string note =
            board.current ? "" : (loc ? loc->GetText("leaderboard_not_current") : "not current");
        LeaderboardPopup::Show(DailyBoards::Title(board.id), shown, note);
    });
    // The fourth analytics back end, while the player's setting allows it.
    kvAnalytics::SetSink(&account->StartAnalytics(kvGenerics::GetGameShortName() + BUILD_KIND, [] {
        return !SaveData::Main || SaveData::Main->Analytics;
    }));
    engine::Scheduler::getDefault()->scheduleUpdate(account.get(), 0, false,
                                                    [held = account.get()](float dt) { held->Update(dt); });
    engine::log("online: playing on %s", url.c_str());
    return account;
}

} // namespace

platform::HostedApplication createGameApplication(const std::string& commandLine) {
    // They outlive the application: services call them until the process ends.
    static std::unique_ptr<platform::SdkStandIns> sdks;
    static std::unique_ptr<platform::JavaSide> java;
    static std::unique_ptr<DesktopAdNetwork> adNetwork;
    static std::shared_ptr<DesktopPlayGames> account;
    static std::shared_ptr<NetworkAccount> network;
    sdks = std::make_unique<platform::SdkStandIns>(
        platform::SdkStandIns::Options{engine::FileUtils::getInstance()->getWritablePath()});
    java = std::make_unique<platform::JavaSide>(platform::JavaSide::Options::forDesktop(commandLine),
                                                &sdks->facebook());
    sdks->install();
    java->install();
    // The game server's account with an online address; else the desktop account when
    // QUARN_GPG_ACCOUNT names one; none otherwise.
    const std::string onlineURL = ConfigDownloader::ResolveOnlineURL(commandLine);
    if (network) engine::Scheduler::getDefault()->unscheduleUpdate(network.get());
    kvAnalytics::SetSink(nullptr);
    network.reset();
    account.reset();
    if (!onlineURL.empty()) {
        DesktopPlayGames::ClearFactory();
        network = InstallNetworkAccount(onlineURL);
    } else {
        account = DesktopPlayGames::InstallFromEnvironment();
    }
    if (account) {
        account->Update(
            [](DesktopPlayGames::Settings& settings) { settings.higherIsBetter = {DailyBoards::STREAK_ID}; });
        account->SetBoardScreen([](const std::string& board, const std::vector<BoardRow>& rows,
                                   const std::string& player) {
            std::vector<LeaderboardPopup::Row> shown;
            for (const BoardRow& row : rows)
                shown.push_back({row.rank, row.entry.player, DailyBoards::FormatScore(board, row.entry.score),
                                 row.entry.player == player});
            LeaderboardPopup::Show(DailyBoards::Title(board), shown);
        });
    }
    if (!adNetwork) adNetwork = std::make_unique<DesktopAdNetwork>();
    // The house ad is drawn in the game's canvas and ends after its time in game time, so a
    // headless run shows it for the same frames every time; the network's own clock stays off.
    adNetwork->SetAdDuration(std::nullopt);
    adNetwork->SetPresenter([network = adNetwork.get()](const HouseAd& ad, bool open) {
        HouseAdPanel::Present(
            ad.game, ad.muted, open, [network] { network->CloseAd(); },
            static_cast<float>(DesktopAdNetwork::DEFAULT_AD_SECONDS));
    });
    kvAdAdMobFirebase::SetSDK(adNetwork.get());
    java->setAdMutedHandler([network = adNetwork.get()](bool muted) { network->SetMuted(muted); });
    java->setHostRequestHandler([](const std::string& name, const std::string& text) {
        if (name == "restart")
            platform::requestRestart(text);
        else
            platform::setClosingNote(text);
    });

    // The day of the daily level, when the run names one.
    DailyClock::SetOverride(DailyClock::FromCommandLine(commandLine));
    // The host turns --lang into the device's language override: the player's explicit choice.
    if (engine::Device::hasLanguageOverride()) SaveLanguage::Explicit = engine::Device::getLanguageCode();
    platform::HostedApplication hosted = createQuarnApplication(commandLine);
    hosted.makeRepeatable = [] { kvRandom::Global.Seed(REPEATABLE_SEED); };
    if (Config* config = Config::Get())
        config->GetDownloader().SetBaseURL(ConfigDownloader::ResolveBaseURL(commandLine));
    // The application reads these while it launches, as it would on the phone.
    java->sendStartupMessages();
    return hosted;
}
