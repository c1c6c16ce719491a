#include "game/app/DevTools.h"

#include "game/canvas/PixelRenderer.h"
#include "game/language/LanguageSelection.h"
#include "game/online/CloudAchUI.h"
#include "game/play/GMGame.h"
#include "game/ui/GameNotice.h"
#include "game/ui/LeaderboardPopup.h"
#include "game/ui/UI.h"

#include "kvlib/core/debug/kvDebug.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

struct DevPopupSamples {
    // The level play keeps an end popup open only in the mode it belongs to.
    static void Win() {
        GMGame* game = GMGame::Get();
        if (!game || !game->_ui) return;
        game->_ui->SetUIMode(UI_MODE_WON);
        game->_OpenWinPopup();
    }
    static void GameOver() {
        GMGame* game = GMGame::Get();
        if (!game || !game->_ui) return;
        game->_ui->SetUIMode(UI_MODE_GAME_OVER);
        game->_OpenGameOverPopup();
    }
};

namespace {

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

kvDebugCanvas CanvasOfRenderer() {
    kvDebugCanvas canvas;
    PixelRenderer* renderer = PixelRenderer::Get();
    if (!renderer || !renderer->GetCanvas()) return canvas;
    canvas.root = renderer->GetMain();
    canvas.scale = renderer->GetScale();
    canvas.width = renderer->GetWidth();
    canvas.height = renderer->GetHeight();
    // The canvas sprite's bottom-left corner on the screen.
    canvas.origin = renderer->GetCanvas()->getSprite()->convertToWorldSpace({0, 0});
    return canvas;
}

} // namespace

void InstallDevTools() {
    kvDebug* debug = kvDebug::Get();
    if (!debug) return;
    debug->SetCanvasSource(CanvasOfRenderer);
    // Every popup of the game with representative content; the end-of-level ones near the end, as
    // they leave the level in its won or lost mode, then the notices.
    debug->AddPopupSample("pause", [] {
        if (UI* ui = UI::Get()) ui->_ShowPopup(true);
    });
    debug->AddPopupSample("settings", [] {
        if (UI* ui = UI::Get()) ui->_ShowPopup(false);
    });
    debug->AddPopupSample("how to play", [] { UI::_ShowHowToPlay(); });
    debug->AddPopupSample("statistics", [] { UI::_ShowStats(); });
    debug->AddPopupSample("quit question", [] {
        if (kvUI* ui = kvUI::Get()) ui->ShowQuitPopup();
    });
    debug->AddPopupSample("account menu", [] {
        std::vector<engine::MenuItem*> connection;
        engine::MenuItem* save = nullptr;
        engine::MenuItem* achievements = nullptr;
        engine::MenuItem* leaderboards = nullptr;
        if (kvUIPopup* popup = CloudAchUI::MainPopup(connection, save, &achievements, &leaderboards))
            popup->Open();
    });
    debug->AddPopupSample("language selection", [] {
        if (kvUIPopup* popup = LanguageSelection::Popup()) popup->Open();
    });
    debug->AddPopupSample("tooltip", [] {
        if (UI* ui = UI::Get()) ui->_ShowTooltip(Text("tuto_wrong_actg"));
    });
    debug->AddPopupSample("keyboard page", [] { UI::_ShowKeys(); });
    debug->AddPopupSample("best times", [] { UI::_ShowBestTimes(0); });
    debug->AddPopupSample("achievements", [] { UI::_ShowAchievements(); });
    debug->AddPopupSample("leaderboard", [] {
        // A day's board with the player's row below a gap.
        LeaderboardPopup::Show(Text("leaderboard_streak"), {{1, "alice", "12", false},
                                                            {2, "bob", "9", false},
                                                            {3, "carol", "7", false},
                                                            {0, "", "", false},
                                                            {41, "you", "2", true}});
    });
    debug->AddPopupSample("restart question", [] { LanguageSelection::OpenRestartQuestion(); });
    debug->AddPopupSample("win", DevPopupSamples::Win);
    debug->AddPopupSample("game over", DevPopupSamples::GameOver);
    // The notices are banners over the game, each shown once a run, over whatever is open.
    debug->AddPopupSample("notice: not saved",
                          [] { GameNotice::Post(NOTICE_SAVE_FAILED, GameNotice::SHORT_TIME); });
    debug->AddPopupSample("notice: levels unreadable",
                          [] { GameNotice::Post(NOTICE_LEVELS_UNREADABLE, GameNotice::SHORT_TIME); });
}
