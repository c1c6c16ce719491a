/*
 * Runs level play from the choice of a level to the popup that ends it. Play and PlayDaily record
 * what is to be played and call LoadLevel, which clears the last level's state and builds the two
 * strands. ApplyMove only changes the player's strand and the records of moves; Update, run each
 * frame, judges the result once the letters have arrived and calls _Win or _GameOver. The UI mode
 * tells which phase play is in, a null _playerDNA means that no level is loaded, and _endPopup is
 * set while an end popup is up.
 */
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
#include "game/play/SolutionReplay.h"
#include "game/play/StarRating.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/puzzle/Solver.h"
#include "game/sounds/Sounds.h"
#include "game/ui/LossMarks.h"
#include "game/ui/PlayAids.h"
#include "game/ui/StarsNode.h"
#include "game/ui/StrandComparison.h"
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

// Pads with zeros to three digits: 7 gives "007", while 1234 stays "1234". The buffer has room for
// any int32_t.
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

// The managers made here belong to the game, whose destructor deletes them through GetManagers;
// _ui, _particles and _aids are plain pointers to them. A second game only logs and then takes
// over as the instance.
GMGame::GMGame() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    _ui = new UI();
    AddManager(_ui);
    _particles = new Particles();
    AddManager(_particles);
    _aids = new PlayAids();
    AddManager(_aids);
    AddManager(new StrandComparison());
    AddManager(new LossMarks());
    // The strand views turn or stand still by the animation setting and what level play shows.
    DNANode::SetPlayContextSource([] {
        // The source captures nothing and asks for the game at each call, so it holds no pointer
        // that could outlive it. Without a game it gives the default context.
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
    // The replay goes first: it was given the player's strand and a callback into this object.
    _replay.reset();
    for (kvManager* manager : GetManagers())
        delete manager;
    // A game that another one has replaced must leave the newer one's instance and context source
    // alone.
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

// Answers the back key by what is on top, first match first: an open button layer takes the key
// with no further effect here, then a running replay is skipped, then an instant game asks about
// quitting, and only then does the level's own UI get it. Other events return false.
bool GMGame::UICallback(const std::string& event) {
    if (event != kvUI::BACK_EVENT) return false;
    kvButtonLayerSelector* layers = kvButtonLayerSelector::Get();
    if (layers && !layers->GetLayers().empty()) return true;
    // The back key ends the solution's replay at once.
    if (IsShowingSolution()) {
        SkipSolution();
        return true;
    }
    if (kvGame::_googleplay_instant) {
        if (kvUI* ui = kvUI::Get()) ui->ShowQuitPopup();
        return true;
    }
    // The menu opens only if the UI had no use of its own for the key.
    if (!_ui->BackInGameTapped()) _ui->MenuTapped();
    return true;
}

// The daily level comes before the pack indices, which may still hold the last pack level played.
// The result points into _dailyLevel or the pack table and is null when an index is out of range,
// so callers must test it.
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

// The date is taken once and kept, so a level begun before midnight is still reported, ranked and
// solved as that day's when it ends after it. The length of the day's own solution serves as par.
void GMGame::PlayDaily() {
    _dailyDate = DailyClock::Today();
    const DailyLevel daily = DailyLevel::Make(_dailyDate);
    _dailyLevel = daily.ToLevelDef();
    _dailyPar = static_cast<int32_t>(daily.solution.size());
    _daily = true;
    LoadLevel();
}

// Replaces whatever level is up with the chosen one. The old strands leave before the new level is
// looked up, so a failed load ends with no level instead of the previous one still playable.
void GMGame::LoadLevel() {
    _arrivalFrames = 0;
    _touchedWhileArriving = false;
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
    // Both strands or neither: elsewhere only _playerDNA is tested before both are used.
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
    // The two calls mirror each other: the player's strand is measured from the left edge and the
    // target from the right, with the same margins.
    canvas->Layout(_playerDNA.get(), -DNA_X_MARGIN - 3, STRAND_Y, DNA_X_MARGIN, STRAND_Y, 0);
    canvas->Layout(_targetDNA.get(), width + DNA_X_MARGIN + 3, STRAND_Y, width - DNA_X_MARGIN, STRAND_Y, 0);
    // Whatever stood here before (a menu's helix, the last level's strands) leaves first.
    UIHelper::HideNode(_playerDNA.get(), true);
    UIHelper::HideNode(_targetDNA.get(), true);
    // The wait is the same BUTTON_LEAVE_TIME that UnloadLevel gives to the strands on their way
    // out.
    UIHelper::ShowNode(_playerDNA.get(), false, UIHelper::BUTTON_LEAVE_TIME);
    UIHelper::ShowNode(_targetDNA.get(), false, UIHelper::BUTTON_LEAVE_TIME);

    _chrono = 0;
    _winDelay = 0;
    _history.Clear();
    _helped = false;
    _winStars = 0;
    _replay.reset();
    // Needs _daily and the indices as already set; _Win reads the par later for the stars.
    _ComputePar();
    if (_aids) _aids->NewLevel();
    _particles->Stop();
    for (auto& entry : _used)
        entry.second = 0;
    _moves.clear();
    // Adds the kinds that have no entry yet; try_emplace leaves the counts just zeroed as they
    // are.
    for (Mutation mutation : ALL_MUTATIONS)
        _used.try_emplace(mutation, 0);
    _tutorial.Setup(*level);
    _ui->NewLevel();
    _ui->SetUIMode(UI_MODE_CHOOSE_MUTATION);
    // Sent last, so a level that could not be built is not reported as started.
    _Progression(kvAnalytics::PE_START);
}

// Sends the strands off and forgets them, which marks the level as gone for every test of
// _playerDNA. The replay is dropped first because it works on the player's strand. Calling this
// with no level loaded does no harm.
void GMGame::UnloadLevel() {
    _replay.reset();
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
    // In a pack of 20 levels, index 18 leads on to 19, but from 19 the test is 20 < 20 and the
    // level selection opens instead.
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

// A failure is reported before the reload, since LoadLevel reports a new start itself.
void GMGame::RetryLevel(bool countAsFailed) {
    if (countAsFailed) _Progression(kvAnalytics::PE_FAIL);
    LoadLevel();
}

std::string GMGame::_DailyRankText() const {
    kvLeaderboards* boards = kvLeaderboards::Get();
    return boards ? DailyRank::Text(boards->GetOutcome(DailyBoards::DayId(_dailyDate))) : std::string();
}

// Keeps the rank line of the open win popup up to date, as the server may answer long after it
// opened. Once the popup is gone the label is let go. An unchanged text returns early, so the
// per-frame call costs little; a new one changes the width and has to be centred again.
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

// A kind with no entry in _used counts as unused, and without a level the number available is 0.
int32_t GMGame::GetRemaining(Mutation mutation) const {
    auto used = _used.find(mutation);
    return GetAvailable(mutation) - (used == _used.end() ? 0 : used->second);
}

// Counts below zero are raised to 0, so the hint search never gets a negative allowance.
levels::Budget GMGame::GetRemainingBudget() const {
    levels::Budget budget;
    for (Mutation mutation : ALL_MUTATIONS)
        budget[mutation] = std::max(GetRemaining(mutation), 0);
    return budget;
}

// Makes one move and records it in three places that Undo rolls back together: the history, the
// used counts and the move list. The history must get the strand before Mutate changes it. Winning
// or losing is not decided here but in Update.
void GMGame::ApplyMove(Mutation mutation, uint32_t position, ACTG letter) {
    if (!_playerDNA) return;
    _history.Push(_playerDNA->GetDNA(), mutation);
    Mutate(_playerDNA->GetDNA(), mutation, position, letter);
    AddUsed(mutation);
    // Kept beside the history: a daily win sends the moves that made it.
    _moves.push_back(levels::Move{mutation, position, letter});
}

bool GMGame::OffersPlayAids() const {
    return _playerDNA && !_tutorial.IsRunning() && !IsShowingSolution();
}

// Also allowed after a loss, so the last move can be taken back from the game-over popup. A won
// level is not among these modes.
bool GMGame::CanUndo() const {
    if (!OffersPlayAids() || _history.Empty()) return false;
    const UIMode mode = _ui->GetUIMode();
    return InGame(mode) || mode == UI_MODE_GAME_OVER;
}

// Puts back the strand as it was before the last move and returns that mutation to the player.
// False means that nothing changed.
bool GMGame::Undo() {
    if (!CanUndo()) return false;
    std::optional<MoveHistory::Entry> last = _history.Pop();
    if (!last) return false;
    if (!_moves.empty()) _moves.pop_back();
    _playerDNA->SetDNA(last->before);
    auto used = _used.find(last->mutation);
    if (used != _used.end() && used->second > 0) --used->second;
    if (_ui->GetUIMode() == UI_MODE_GAME_OVER) {
        // Back into the level: the strands turn again and the game-over popup goes.
        _playerDNA->Animate(DNA_ANIM_TURNING, 0);
        _targetDNA->Animate(DNA_ANIM_TURNING, 0);
        // Leaving the game-over mode is what closes the popup: the end of Update closes an end
        // popup that is open in any mode but won or game over.
        _ui->SetUIMode(UI_MODE_CHOOSE_MUTATION);
    }
    return true;
}

// Searches from the strand as it stands now, with what is left of the budget. Only an answer that
// names a move marks the level as helped, so asking in vain costs nothing.
Hint GMGame::AskHint() {
    if (!OffersPlayAids()) return {};
    const Hint hint = HintFinder::Find(_playerDNA->GetDNA(), _targetDNA->GetDNA(), GetRemainingBudget());
    if (hint.kind == Hint::Kind::MOVE) _helped = true;
    return hint;
}

// Finds the number of moves the player is measured against. The daily brings its own; a pack level
// is solved here with its full allowance. A search that does not end as solved leaves the par at
// 0.
void GMGame::_ComputePar() {
    _par = 0;
    const LevelDef* level = _Level();
    if (!level) return;
    if (_daily) {
        _par = _dailyPar;
        return;
    }
    levels::Budget budget;
    for (Mutation mutation : ALL_MUTATIONS)
        budget[mutation] = level->Allowed(mutation);
    const levels::SolveResult result =
        levels::Solver::SolveWithin(level->left, level->right, budget, budget.Total(), HintFinder::MAX_NODES);
    if (result.status == levels::SolveStatus::SOLVED) _par = static_cast<int32_t>(result.moves.size());
}

bool GMGame::CanShowSolution() const {
    // Offered once the level is lost; for the daily that is the day's attempt lost.
    return _playerDNA && _ui->GetUIMode() == UI_MODE_GAME_OVER && !IsShowingSolution() &&
           !_tutorial.IsRunning();
}

// A finished replay stays in _replay until Update drops it, so a set pointer alone does not mean
// that it is running.
bool GMGame::IsShowingSolution() const {
    return _replay && !_replay->IsDone();
}

// Plays the solution on the player's own strand, starting again from the level's first letters.
// The way is therefore sought with the full allowance and not with what the player has left.
void GMGame::ShowSolution() {
    if (!CanShowSolution()) return;
    const LevelDef* level = _Level();
    if (!level) return;
    levels::Budget budget;
    for (Mutation mutation : ALL_MUTATIONS)
        budget[mutation] = level->Allowed(mutation);
    std::vector<levels::Move> moves;
    if (_daily) {
        moves = DailyLevel::Make(_dailyDate).solution;
    } else {
        moves = HintFinder::ShortestWay(level->left, level->right, budget);
    }
    // Nothing has been touched yet, so with no way to show, the popup and the undo history stay as
    // they were.
    if (moves.empty()) return;
    // A daily whose way has been seen is no longer a fair try for the boards.
    _helped = true;
    // The pointer must be empty while the replay runs, because Update takes a finished replay
    // together with an open end popup as the sign to drop the replay.
    if (_endPopup) {
        kvUIPopup* popup = _endPopup;
        _endPopup = nullptr;
        popup->Close();
    }
    // The replay rewrites the strand, so the player's earlier moves no longer fit it and cannot be
    // undone.
    _history.Clear();
    _moves.clear();
    for (auto& entry : _used)
        entry.second = 0;
    // The callback opens the popup that offers the way on, as the earlier one has just been
    // closed.
    _replay = std::make_unique<SolutionReplay>(_playerDNA.get(), level->left, std::move(moves),
                                               [this] { _OpenSolutionShownPopup(); });
}

// Ends the level as lost and goes straight to the solution, without the game-over popup in
// between.
void GMGame::GiveUp() {
    if (!_playerDNA || !InGame(_ui->GetUIMode())) return;
    _playerDNA->Animate(DNA_ANIM_STOPPING, 0);
    _targetDNA->Animate(DNA_ANIM_STOPPING, 0);
    _Progression(kvAnalytics::PE_FAIL);
    if (SaveData* save = SaveData::Main) {
        ++save->Losses;
        save->SaveGame();
    }
    // Must come before ShowSolution, which does nothing outside the game-over mode.
    _ui->SetUIMode(UI_MODE_GAME_OVER);
    ShowSolution();
}

void GMGame::SkipSolution() {
    if (_replay) _replay->Skip();
}

bool GMGame::IsSolved() const {
    return _playerDNA && _targetDNA && _playerDNA->GetDNA() == _targetDNA->GetDNA();
}

// Settles a won level: the result is rated, saved and reported, and the celebration starts. The
// popup is not opened here; Update does that after a delay or a touch. Both strands must exist,
// which Update's test for a solved level ensures.
void GMGame::_Win() {
    _winDelay = 0;
    _playerDNA->SetSpeed(WIN_SPEED);
    _targetDNA->SetSpeed(WIN_SPEED);
    SaveData* save = SaveData::Main;
    // Rated before anything is saved, from the moves made, the par and whether help was used; the
    // save below and the popup both use this one result.
    _winStars = StarRating::For(static_cast<int32_t>(GetMovesMade()), _par, _helped);
    if (save && _daily) {
        // A day already won (the clock set back) keeps its first result; a helped win is kept
        // with its mark but stays off the boards.
        const bool recorded =
            save->daily.RecordWin(static_cast<int32_t>(_dailyDate.DayNumber()), _chrono, _helped);
        if (recorded && !_helped) save->daily.LastMoves = GetMoves();
        save->CountWin();
        // The win is on the disk before its result is queued: a run killed between the two sends
        // the result at its next start (DailyBoards::SubmitUnsent).
        save->SaveGame();
        if (recorded && !_helped &&
            DailyBoards::Submit(_dailyDate, _chrono, save->daily.BestStreak, save->daily.LastMoves)) {
            // Set only when Submit accepts the result, and then saved a second time, because the
            // first save was made before the outcome was known.
            save->daily.LastQueued = true;
            save->SaveGame();
        }
    } else if (save) {
        // Read before this level is marked as completed. Comparing it with the state afterwards
        // sends the tutorial event on the win that completes the last of those levels, not on
        // later ones.
        const bool tutorialsBefore = save->game_play_data.AreTutoLevelsCompleted();
        save->game_play_data.SetLevelCompleted(static_cast<uint32_t>(_packIndex),
                                               static_cast<uint32_t>(_levelIndex));
        save->game_play_data.SetBestTime(static_cast<uint32_t>(_packIndex),
                                         static_cast<uint32_t>(_levelIndex), _chrono);
        save->game_play_data.SetStars(static_cast<uint32_t>(_packIndex), static_cast<uint32_t>(_levelIndex),
                                      _winStars);
        save->CountWin();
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
        // Adds up what is left of each kind: with 2 insertions and 1 deletion allowed and 2 moves
        // made, 1 is spare.
        for (Mutation mutation : ALL_MUTATIONS)
            won.spareMutations += GetRemaining(mutation);
        achievements->LevelWon(won);
    }
    _ui->SetUIMode(UI_MODE_WON);
    // Update counts this down and sets the music back to full volume when it runs out.
    _musicDip = WIN_MUSIC_DIP;
    if (Sounds* sounds = Sounds::Get()) {
        sounds->SetMusicVolume(WIN_MUSIC_VOLUME);
        sounds->Play(SOUND_WIN);
    }
    _particles->Start();
}

// Settles a level whose mutations are used up without a match. Unlike a win, it opens its popup at
// once.
void GMGame::_GameOver() {
    _winDelay = 0;
    _playerDNA->Animate(DNA_ANIM_STOPPING, 0);
    _targetDNA->Animate(DNA_ANIM_STOPPING, 0);
    _Progression(kvAnalytics::PE_FAIL);
    if (SaveData* save = SaveData::Main) {
        save->CountLoss();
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

// Finds how high the taller strand reaches, from the row of its first letter plus one row pitch.
// Empty or missing strands are passed over, and with none left the answer is 0.
float GMGame::_StrandsTop() const {
    float top = 0;
    for (const DNANode* strand : {_playerDNA.get(), _targetDNA.get()})
        if (strand && !strand->GetDNA().empty())
            top = std::max(
                top, strand->getPositionY() +
                         static_cast<float>(DNANode::GetY(0, static_cast<int>(strand->GetDNA().size())) +
                                            DNANode::ROW_PITCH));
    return top;
}

// Opens the popup shared by the win, the loss and the shown solution around the given content, and
// keeps it in _endPopup. Closing it clears the pointer and uncovers the menu button, whichever way
// it was closed.
void GMGame::_OpenEndPopup(engine::Node* content) {
    kvUIPopup* popup = kvUIPopup::Create("eol");
    popup->additionalNode = content;
    popup->position = POPUP_TOP_OFFSET;
    popup->positionOffset = {0, 0.41f};
    // A long strand (a daily level) reaches up under the panel: it rises to keep the top rung in view.
    popup->keepAbove = _StrandsTop() + 1;
    popup->fullScreenBg = false;
    popup->onClose = [this] {
        _endPopup = nullptr;
        _ui->SetTopLeftMenuCovered(false);
    };
    _endPopup = popup->Open();
    // Risen that high, it would cover the menu button, which takes no tap under it anyway.
    const engine::Rect button = _ui->TopLeftMenuBox();
    if (_endPopup && button.size.width > 0 && _endPopup->GetRestBox().intersectsRect(button))
        _ui->SetTopLeftMenuCovered(true);
}

namespace {
kvUILayoutableNode* EndNode() {
    kvUILayoutableNode* node = kvUILayoutableNode::create("eol_add_node");
    return node;
}

// Without a localisation, or when none is set up yet, the text is the id itself. The name is what
// the label can be found by later.
void AddCentredLabel(engine::Node* parent, const std::string& id, const std::string& name = "title") {
    kvLoc* loc = kvLoc::Get();
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(loc ? loc->GetText(id) : id);
    if (!label) return;
    label->setName(name);
    label->setAnchorPoint({0, 0});
    label->setColor(engine::Color3B::WHITE);
    if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(label);
    parent->addChild(label);
}
} // namespace

// Builds the win popup from the state _Win left behind: stars, moves, time, and then either the
// day's streak and rank or the pack's progress. A part that cannot be created is left out and the
// rest still shows.
void GMGame::_OpenWinPopup() {
    kvUILayoutableNode* node = EndNode();
    if (!node) return;
    AddCentredLabel(node, "congratulations");
    bool ranked = false;
    // A day's level keeps no stars (its moves against par say it): the row stays off, so the
    // popup fits above the long strands of a hard day.
    if (kvUILayoutableNode* stars = _daily ? nullptr : StarsNode::Create(_winStars)) {
        if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(stars);
        node->addChild(stars);
    }
    if (kvUILayoutableLabel* moves = kvUILayoutableLabel::create(MovesAgainstPar())) {
        moves->setName("moves_par");
        moves->setAnchorPoint({0, 0});
        moves->setColor(UI::GREY);
        if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(moves);
        node->addChild(moves);
    }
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
        if (_helped) AddCentredLabel(node, "daily_helped", "daily_helped");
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
                // Kept so that _RefreshDailyRank can rewrite the text while the popup is open;
                // ranked also tightens the spacing below.
                _dailyRank = rank;
                ranked = true;
            }
        }
    } else if (kvUILayoutableNode* completed =
                   UI::CreateLevelsCompletedNode(static_cast<uint32_t>(_packIndex))) {
        completed->setContentSize({0, 11});
        completed->setPositionX(static_cast<float>(PixelRenderer::CANVAS_WIDTH / 2 - 25));
        node->addChild(completed);
    }
    // The day's rank is one line more: closer lines keep a hard day's top rung in view, with the
    // usual air above the buttons, whose focus frame reaches over their top.
    const float spacing = ranked ? 1 : 3;
    // With a rank line the spacing is 1 and a filler 3 - 1 = 2 high goes in before the menu;
    // otherwise the spacing is 3 and there is no filler.
    if (kvUILayoutableNode* air = ranked ? kvUILayoutableNode::create("air") : nullptr) {
        air->setContentSize({0, 3 - spacing});
        node->addChild(air);
    }
    _ui->CreateMenu(node, UI::MENU_WIN);
    // Runs after the last child has been added, so that the menu is placed along with the lines.
    node->AlignVertically(spacing, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    _OpenEndPopup(node);
}

// The numbers are filled in by position, so a translation must keep two %d, the moves first and
// the par second. Text beyond 127 bytes is cut off.
std::string GMGame::MovesAgainstPar() const {
    kvLoc* loc = kvLoc::Get();
    const std::string format = loc ? loc->GetText("moves_par") : "%d moves, par %d";
    char text[128];
    std::snprintf(text, sizeof(text), format.c_str(), static_cast<int>(GetMovesMade()),
                  static_cast<int>(_par));
    return text;
}

void GMGame::_OpenGameOverPopup() {
    kvUILayoutableNode* node = EndNode();
    if (!node) return;
    AddCentredLabel(node, "nomoremuts");
    _ui->CreateMenu(node, UI::MENU_GAME_OVER);
    node->AlignVertically(3, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    _OpenEndPopup(node);
}

void GMGame::_OpenSolutionShownPopup() {
    kvUILayoutableNode* node = EndNode();
    if (!node) return;
    AddCentredLabel(node, "solution_shown");
    _ui->CreateMenu(node, UI::MENU_GAME_OVER);
    node->AlignVertically(3, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    _OpenEndPopup(node);
}

// Drives a level frame by frame, and the order matters: the replay and the music first, then the
// verdict on the last move, then the win popup, the clock and the clean-up. The later steps read
// the UI mode again, because _Win and _GameOver change it on the way.
void GMGame::Update(float dt) {
    kvGameMode::Update(dt);
    if (_replay) {
        // Let go a frame after it ended: its own button may have ended it.
        if (_replay->IsDone() && _endPopup) {
            // Waits for the end popup as well, so a replay that is done but has not led to one yet
            // goes on being updated.
            _replay.reset();
        } else {
            _replay->Update(dt);
        }
    }
    if (_musicDip > 0) {
        _musicDip -= dt;
        if (_musicDip <= 0) {
            _musicDip = 0;
            if (Sounds* sounds = Sounds::Get()) sounds->SetMusicVolume(1);
        }
    }
    // Compares the letters themselves, which ApplyMove has already changed, so it can be true
    // while they are still arriving on screen.
    const bool solved = IsSolved();
    bool wonNow = false;
    PixelRenderer* renderer = PixelRenderer::Get();
    const bool touchedNow = renderer && renderer->IsTouching() && renderer->GetTouch().IsNew();
    // The move's letters arrive before the level ends, won or lost. A touch while they do (not
    // the move's own, still new in its frame) asks for the end popup as one after the win would.
    const bool arriving =
        _ui->GetUIMode() == UI_MODE_CHOOSE_MUTATION && _playerDNA && _playerDNA->IsArriving();
    if (arriving) {
        // The counter is 0 in the first arriving frame, so the touch that made the move is
        // ignored; from the second frame on a new touch counts.
        if (_arrivalFrames++ > 0 && touchedNow) _touchedWhileArriving = true;
    } else if (_ui->GetUIMode() != UI_MODE_WON) {
        _arrivalFrames = 0;
    }
    if (_ui->GetUIMode() == UI_MODE_CHOOSE_MUTATION && _playerDNA && !arriving) {
        int32_t remaining = 0;
        for (Mutation mutation : ALL_MUTATIONS)
            remaining += GetRemaining(mutation);
        // Tested before the remaining count, so a level solved with the very last mutation is won
        // and not lost.
        if (solved) {
            _Win();
            wonNow = true;
        } else if (remaining <= 0) {
            _GameOver();
        }
    }
    // Runs already in the frame of the win, as _Win has just set the mode. Once the popup is open,
    // _endPopup keeps a second one from opening.
    if (_ui->GetUIMode() == UI_MODE_WON && solved && !_endPopup) {
        _winDelay += dt;
        PixelRenderer* canvas = PixelRenderer::Get();
        // A touch that began after the win. The winning tap itself, pressed and released within
        // one frame (a touchpad's tap), is still new in the frame it wins in.
        const bool newTouch = (!wonNow && canvas && canvas->IsTouching() && canvas->GetTouch().IsNew()) ||
                              _touchedWhileArriving;
        // The popup comes after WIN_POPUP_DELAY or on a new touch, whichever is first.
        if (_winDelay > WIN_POPUP_DELAY || newTouch) {
            _touchedWhileArriving = false;
            // Asked in the same frame as the popup: the ad, when one is due, shows over it.
            if (Ads* ads = Ads::Get(); ads && ads->WantToPlayInterstitial())
                ads->PlayInterstitialIfAvailable([] {});
            _OpenWinPopup();
        }
    }
    // The clock stops as soon as the letters match, so their arrival costs the player no time, and
    // it rests while a popup is open or the level is lost. What it gathers with no level loaded
    // does not count, since LoadLevel sets it to 0.
    if (!solved && !kvUIPopup::IsAnyPopupOpened() && _ui->GetUIMode() != UI_MODE_GAME_OVER) {
        _chrono += dt;
        _ui->_UpdateChronoTime(_chrono);
    }
    _RefreshDailyRank();
    const UIMode mode = _ui->GetUIMode();
    // Closes an end popup left over after its level, for instance when an undo leads back into
    // play or the next level has loaded.
    if (_endPopup && mode != UI_MODE_WON && mode != UI_MODE_GAME_OVER) {
        kvUIPopup* popup = _endPopup;
        _endPopup = nullptr;
        popup->Close();
    }
}
