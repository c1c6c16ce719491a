#include "game/play/GMGame.h"

#include "game/achievements/AchievementRules.h"
#include "game/ads/Ads.h"
#include "game/canvas/PixelRenderer.h"
#include "game/daily/DailyClock.h"
#include "game/daily/DailyLevel.h"
#include "game/dna/DNANode.h"
#include "game/online/Achievements.h"
#include "game/online/DailyBoards.h"
#include "game/online/DailyRank.h"
#include "game/particles/Particles.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/sounds/Sounds.h"
#include "game/ui/UI.h"
#include "game/ui/UIHelper.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/online/kvLeaderboards.h"
#include "kvlib/online/kvOnlineAccount.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"

#include <cstdio>

GMGame* GMGame::_instance = nullptr;

namespace {
constexpr Mutation ALL_MUTATIONS[] = {Mutation::INS, Mutation::DEL, Mutation::SUB, Mutation::INV};
constexpr float WIN_MUSIC_VOLUME = 0.2f;
constexpr float WIN_MUSIC_DIP = 2.5f;
constexpr float LOSS_MUSIC_DIP = 3.5f;

std::string Padded(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%03d", value);
    return text;
}

void Progression(kvAnalytics::PEType kind, const std::string& pack, const std::string& level) {
    if (kvAnalytics* analytics = kvAnalytics::Get())
        analytics->AddProgressionEvent(kind, "level", pack, level, 0);
}
} // namespace

GMGame::GMGame() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    _ui = new UI();
    AddManager(_ui);
    _particles = new Particles();
    AddManager(_particles);
    // The strand views turn or stand still by the animation setting and what level play shows.
    DNANode::SetPlayContextSource([] {
        DNANode::PlayContext context;
        GMGame* game = GMGame::Get();
        if (!game) return context;
        context.levelPlay = true;
        context.mainMenu = game->GetUI() && game->GetUI()->GetUIMode() == UI_MODE_MAIN_MENU;
        context.playerStrand = game->GetPlayerDNA();
        return context;
    });
}

GMGame::~GMGame() {
    for (kvManager* manager : GetManagers())
        delete manager;
    if (_instance == this) {
        _instance = nullptr;
        DNANode::SetPlayContextSource(nullptr);
    }
}

std::string GMGame::_AnaPackName(int32_t pack) {
    return Padded(pack);
}
std::string GMGame::_AnaLevelName(int32_t level) {
    return Padded(level);
}

void GMGame::Install() {
    kvGameMode::Install();
    _ui->SetUIMode(UI_MODE_MAIN_MENU);
    OnResolutionChange();
}

void GMGame::Uninstall() {
    stopAllActions();
    kvGameMode::Uninstall();
}

void GMGame::OnResolutionChange() {
    if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->OnResolutionChange();
}

bool GMGame::UICallback(const std::string& event) {
    if (event != kvUI::BACK_EVENT) return false;
    kvButtonLayerSelector* layers = kvButtonLayerSelector::Get();
    if (layers && !layers->GetLayers().empty()) return true;
    if (kvGame::_googleplay_instant) {
        if (kvUI* ui = kvUI::Get()) ui->ShowQuitPopup();
        return true;
    }
    if (!_ui->BackInGameTapped()) _ui->MenuTapped();
    return true;
}

const LevelDef* GMGame::_Level() const {
    if (_daily) return &_dailyLevel;
    if (_packIndex < 0 || static_cast<size_t>(_packIndex) >= PackDefs::Packs.size()) return nullptr;
    const PackDef& pack = PackDefs::Packs[static_cast<size_t>(_packIndex)];
    if (_levelIndex < 0 || static_cast<size_t>(_levelIndex) >= pack.levels.size()) return nullptr;
    return &pack.levels[static_cast<size_t>(_levelIndex)];
}

void GMGame::Play(int32_t pack, int32_t level) {
    _daily = false;
    _packIndex = pack;
    _levelIndex = level;
    LoadLevel();
}

void GMGame::_Progression(int32_t kind) const {
    // The daily level is reported by its date, apart from the packs.
    if (_daily) {
        Progression(static_cast<kvAnalytics::PEType>(kind), DailyLevel::ID, _dailyDate.Format());
    } else {
        Progression(static_cast<kvAnalytics::PEType>(kind), _AnaPackName(_packIndex),
                    _AnaLevelName(_levelIndex));
    }
}

void GMGame::PlayDaily() {
    _dailyDate = DailyClock::Today();
    _dailyLevel = DailyLevel::Make(_dailyDate).ToLevelDef();
    _daily = true;
    LoadLevel();
}

void GMGame::LoadLevel() {
    UnloadLevel();
    const LevelDef* level = _Level();
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!level || !canvas) {
        engine::log("no level %d of pack %d", _levelIndex, _packIndex);
        return;
    }
    const float width = static_cast<float>(canvas->GetWidth());
    _playerDNA = DNANode::create(level->left, DNA_LETTERS_RIGHT);
    _targetDNA = DNANode::create(level->right, DNA_LETTERS_LEFT);
    if (!_playerDNA || !_targetDNA) {
        engine::log("could not build the strands");
        _playerDNA.reset();
        _targetDNA.reset();
        return;
    }
    _playerDNA->setName("player_dna");
    _targetDNA->setName("target_dna");
    canvas->addChild(_playerDNA.get(), 0);
    canvas->addChild(_targetDNA.get(), 0);
    _playerDNA->Animate(DNA_ANIM_TURNING, 0);
    _targetDNA->Animate(DNA_ANIM_TURNING, 0);
    canvas->Layout(_playerDNA.get(), -DNA_X_MARGIN - 3, STRAND_Y, DNA_X_MARGIN, STRAND_Y, 0);
    canvas->Layout(_targetDNA.get(), width + DNA_X_MARGIN + 3, STRAND_Y, width - DNA_X_MARGIN, STRAND_Y, 0);
    // Whatever stood here before (a menu's helix, the last level's strands) leaves first.
    UIHelper::HideNode(_playerDNA.get(), true);
    UIHelper::HideNode(_targetDNA.get(), true);
    UIHelper::ShowNode(_playerDNA.get(), false, UIHelper::BUTTON_LEAVE_TIME);
    UIHelper::ShowNode(_targetDNA.get(), false, UIHelper::BUTTON_LEAVE_TIME);

    _chrono = 0;
    _winDelay = 0;
    _particles->Stop();
    for (auto& entry : _used)
        entry.second = 0;
    _moves.clear();
    for (Mutation mutation : ALL_MUTATIONS)
        _used.try_emplace(mutation, 0);
    _tutorial.Setup(*level);
    _ui->NewLevel();
    _ui->SetUIMode(UI_MODE_CHOOSE_MUTATION);
    _Progression(kvAnalytics::PE_START);
}

void GMGame::UnloadLevel() {
    for (engine::RefPtr<DNANode>* strand : {&_playerDNA, &_targetDNA}) {
        if (!*strand) continue;
        UIHelper::HideNode(strand->get(), false, UIHelper::OFFSCREEN, UIHelper::BUTTON_LEAVE_TIME,
                           UIHelper::BUTTON_LEAVE_TWEEN, true);
        strand->reset();
    }
}

void GMGame::NextLevel() {
    if (_daily) {
        // One daily level a day: the way on is back to the menu.
        UnloadLevel();
        _ui->SetUIMode(UI_MODE_MAIN_MENU);
        return;
    }
    const bool hasNext =
        _packIndex >= 0 && static_cast<size_t>(_packIndex) < PackDefs::Packs.size() &&
        static_cast<size_t>(_levelIndex + 1) < PackDefs::Packs[static_cast<size_t>(_packIndex)].levels.size();
    if (hasNext) {
        ++_levelIndex;
        LoadLevel();
        return;
    }
    UnloadLevel();
    _ui->SetUIMode(UI_MODE_LEVEL_SELECTION);
}

void GMGame::RetryLevel(bool countAsFailed) {
    if (countAsFailed) _Progression(kvAnalytics::PE_FAIL);
    LoadLevel();
}

std::string GMGame::_DailyRankText() const {
    kvLeaderboards* boards = kvLeaderboards::Get();
    return boards ? DailyRank::Text(boards->GetOutcome(DailyBoards::DayId(_dailyDate))) : std::string();
}

void GMGame::_RefreshDailyRank() {
    if (!_dailyRank) return;
    if (!_endPopup) {
        _dailyRank.reset();
        return;
    }
    kvUILayoutableLabel* label = _dailyRank.get();
    const std::string text = _DailyRankText();
    if (label->getString() == text) return;
    label->setString(text);
    if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(label);
}

std::vector<std::string> GMGame::GetMoves() const {
    std::vector<std::string> moves;
    for (const levels::Move& move : _moves)
        moves.push_back(levels::FormatMove(move));
    return moves;
}

int32_t GMGame::GetAvailable(Mutation mutation) const {
    const LevelDef* level = _Level();
    return level ? level->Allowed(mutation) : 0;
}

int32_t GMGame::GetRemaining(Mutation mutation) const {
    auto used = _used.find(mutation);
    return GetAvailable(mutation) - (used == _used.end() ? 0 : used->second);
}

bool GMGame::IsSolved() const {
    return _playerDNA && _targetDNA && _playerDNA->GetDNA() == _targetDNA->GetDNA();
}

void GMGame::_Win() {
    _winDelay = 0;
    _playerDNA->SetSpeed(WIN_SPEED);
    _targetDNA->SetSpeed(WIN_SPEED);
    SaveData* save = SaveData::Main;
    if (save && _daily) {
        // A day already won (the clock set back) keeps its first result.
        if (save->daily.RecordWin(static_cast<int32_t>(_dailyDate.DayNumber()), _chrono))
            DailyBoards::Submit(_dailyDate, _chrono, save->daily.BestStreak, GetMoves());
        ++save->Wins;
        save->SaveGame();
    } else if (save) {
        const bool tutorialsBefore = save->game_play_data.AreTutoLevelsCompleted();
        save->game_play_data.SetLevelCompleted(static_cast<uint32_t>(_packIndex),
                                               static_cast<uint32_t>(_levelIndex));
        save->game_play_data.SetBestTime(static_cast<uint32_t>(_packIndex),
                                         static_cast<uint32_t>(_levelIndex), _chrono);
        ++save->Wins;
        if (!tutorialsBefore && save->game_play_data.AreTutoLevelsCompleted()) {
            if (kvAnalytics* analytics = kvAnalytics::Get())
                analytics->AddEvent(kvAnalytics::EventTutorialComplete);
        }
        save->SaveGame();
    }
    _Progression(kvAnalytics::PE_COMPLETE);
    if (Achievements* achievements = Achievements::Get()) {
        WonLevelFacts won;
        won.seconds = _chrono;
        for (Mutation mutation : ALL_MUTATIONS)
            won.spareMutations += GetRemaining(mutation);
        achievements->LevelWon(won);
    }
    _ui->SetUIMode(UI_MODE_WON);
    _musicDip = WIN_MUSIC_DIP;
    if (Sounds* sounds = Sounds::Get()) {
        sounds->SetMusicVolume(WIN_MUSIC_VOLUME);
        sounds->Play(SOUND_WIN);
    }
    _particles->Start();
}

void GMGame::_GameOver() {
    _winDelay = 0;
    _playerDNA->Animate(DNA_ANIM_STOPPING, 0);
    _targetDNA->Animate(DNA_ANIM_STOPPING, 0);
    _Progression(kvAnalytics::PE_FAIL);
    if (SaveData* save = SaveData::Main) {
        ++save->Losses;
        save->SaveGame();
    }
    _ui->SetUIMode(UI_MODE_GAME_OVER);
    _musicDip = LOSS_MUSIC_DIP;
    if (Sounds* sounds = Sounds::Get()) {
        sounds->SetMusicVolume(WIN_MUSIC_VOLUME);
        sounds->Play(SOUND_GAME_OVER);
    }
    _OpenGameOverPopup();
}

void GMGame::_OpenEndPopup(engine::Node* content) {
    kvUIPopup* popup = kvUIPopup::Create("eol");
    popup->additionalNode = content;
    popup->position = POPUP_TOP_OFFSET;
    popup->positionOffset = {0, 0.41f};
    popup->fullScreenBg = false;
    popup->onClose = [this] { _endPopup = nullptr; };
    _endPopup = popup->Open();
}

namespace {
kvUILayoutableNode* EndNode() {
    kvUILayoutableNode* node = kvUILayoutableNode::create("eol_add_node");
    return node;
}

void AddCentredLabel(engine::Node* parent, const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(loc ? loc->GetText(id) : id);
    if (!label) return;
    label->setName("title");
    label->setAnchorPoint({0, 0});
    label->setColor(engine::Color3B::WHITE);
    if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(label);
    parent->addChild(label);
}
} // namespace

void GMGame::_OpenWinPopup() {
    kvUILayoutableNode* node = EndNode();
    if (!node) return;
    AddCentredLabel(node, "congratulations");
    if (kvUILayoutableNode* chrono = _ui->CreateChronoNode(_chrono)) {
        chrono->setPositionX(static_cast<float>(PixelRenderer::CANVAS_WIDTH / 2));
        node->addChild(chrono);
    }
    if (_daily) {
        // The streak of days solved in a row, this one included.
        const int32_t streak =
            SaveData::Main ? SaveData::Main->daily.CurrentStreak(static_cast<int32_t>(_dailyDate.DayNumber()))
                           : 0;
        kvLoc* loc = kvLoc::Get();
        const std::string text =
            (loc ? loc->GetText("daily_streak") : std::string("daily_streak")) + " " + std::to_string(streak);
        if (kvUILayoutableLabel* label = kvUILayoutableLabel::create(text)) {
            label->setName("daily_streak");
            label->setAnchorPoint({0, 0});
            label->setColor(engine::Color3B::WHITE);
            if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(label);
            node->addChild(label);
        }
        // With the game server: the rank of the day once it answers, or that the time waits for it.
        if (kvOnlineAccount::Get()) {
            if (kvUILayoutableLabel* rank = kvUILayoutableLabel::create(_DailyRankText())) {
                rank->setName(DailyRank::LABEL);
                rank->setAnchorPoint({0, 0});
                rank->setColor(UI::GREY);
                if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(rank);
                node->addChild(rank);
                _dailyRank = rank;
            }
        }
    } else if (kvUILayoutableNode* completed =
                   UI::CreateLevelsCompletedNode(static_cast<uint32_t>(_packIndex))) {
        completed->setContentSize({0, 11});
        completed->setPositionX(static_cast<float>(PixelRenderer::CANVAS_WIDTH / 2 - 25));
        node->addChild(completed);
    }
    _ui->CreateMenu(node, UI::MENU_WIN);
    node->AlignVertically(3, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    _OpenEndPopup(node);
}

void GMGame::_OpenGameOverPopup() {
    kvUILayoutableNode* node = EndNode();
    if (!node) return;
    AddCentredLabel(node, "nomoremuts");
    _ui->CreateMenu(node, UI::MENU_GAME_OVER);
    node->AlignVertically(3, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    _OpenEndPopup(node);
}

void GMGame::Update(float dt) {
    kvGameMode::Update(dt);
    if (_musicDip > 0) {
        _musicDip -= dt;
        if (_musicDip <= 0) {
            _musicDip = 0;
            if (Sounds* sounds = Sounds::Get()) sounds->SetMusicVolume(1);
        }
    }
    const bool solved = IsSolved();
    bool wonNow = false;
    if (_ui->GetUIMode() == UI_MODE_CHOOSE_MUTATION && _playerDNA) {
        int32_t remaining = 0;
        for (Mutation mutation : ALL_MUTATIONS)
            remaining += GetRemaining(mutation);
        if (solved) {
            _Win();
            wonNow = true;
        } else if (remaining <= 0) {
            _GameOver();
        }
    }
    if (_ui->GetUIMode() == UI_MODE_WON && solved && !_endPopup) {
        _winDelay += dt;
        PixelRenderer* canvas = PixelRenderer::Get();
        // A touch that began after the win. The winning tap itself, pressed and released within
        // one frame (a touchpad's tap), is still new in the frame it wins in.
        const bool newTouch = !wonNow && canvas && canvas->IsTouching() && canvas->GetTouch().IsNew();
        if (_winDelay > WIN_POPUP_DELAY || newTouch) {
            // Asked in the same frame as the popup: the ad, when one is due, shows over it.
            if (Ads* ads = Ads::Get(); ads && ads->WantToPlayInterstitial())
                ads->PlayInterstitialIfAvailable([] {});
            _OpenWinPopup();
        }
    }
    if (!solved && !kvUIPopup::IsAnyPopupOpened()) {
        _chrono += dt;
        _ui->_UpdateChronoTime(_chrono);
    }
    _RefreshDailyRank();
    const UIMode mode = _ui->GetUIMode();
    if (_endPopup && mode != UI_MODE_WON && mode != UI_MODE_GAME_OVER) {
        kvUIPopup* popup = _endPopup;
        _endPopup = nullptr;
        popup->Close();
    }
}
