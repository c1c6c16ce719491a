#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Mutation.h"

#include "kvlib/core/kvManager.h"

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
} // namespace engine
class DNANode;
struct kvAchievement;
class kvUILayoutable;
class kvUILayoutableLabel;
class kvUILayoutableMenu;
class kvUILayoutableMenuItemSprite;
class kvUILayoutableNode;
class kvUILayoutableSprite;
class kvUIPopup;
class LevelSelectNode;
class UIKeyboard;
class SaveData;
namespace engine {
class MenuItem;
} // namespace engine

enum UIMode : int32_t {
    UI_MODE_MAIN_MENU = 0,
    UI_MODE_LEVEL_SELECTION = 1,
    UI_MODE_CHOOSE_MUTATION = 2,
    UI_MODE_CHOOSE_POSITION = 3,
    UI_MODE_CHOOSE_LETTER = 4,
    UI_MODE_WON = 5,
    UI_MODE_GAME_OVER = 6,
};

inline bool InGame(UIMode mode) {
    return mode >= UI_MODE_CHOOSE_MUTATION && mode <= UI_MODE_CHOOSE_LETTER;
}

// The game's one screen inside the pixel canvas: built once, then groups of elements move on and
// off as the mode changes. Also the input side of a move: mutation, position, letter.
class UI : public kvManager {
  public:
    static constexpr const char* MENU_HELIX = "TTAGGCATACGCCAGCTCTTGACAGCTCTTGA";
    static constexpr engine::Color3B GREY{194, 195, 199};
    static constexpr engine::Color3B NONE_LEFT{255, 110, 89};
    static constexpr engine::Color3B BACKGROUND{32, 41, 83};
    // A mutation button's two lines: its name above its count, each a pixel clear of the other
    // and of the button's rim.
    static constexpr float MUTATION_TEXT_X = 7;
    // One pixel up from the button's foot, whose dark rim takes the bottom rows.
    static constexpr float MUTATION_NAME_Y = 8;
    static constexpr float MUTATION_COUNT_Y = 2;
    // A rectangle button's text after its icon (3 + 9 pixels) and a pixel of space.
    static constexpr float BUTTON_LABEL_X = 14;
    // The in-game top bar: the chronometer's text starts here, leaving the right for the pack
    // and level badge, whose "Pack N" ends this far left of the level's number.
    static constexpr float CHRONO_X = 42;
    static constexpr float BADGE_PACK_GAP = 3;
    // Between "Left:" and its count: a space's width.
    static constexpr float AVAILABLE_GAP = 4;

    // The dark outline of texts drawn over colour: the sprites' outline colour.
    static constexpr engine::Color3B TEXT_RIM{15, 20, 48};
    static constexpr float BACKINGAME_LEAVE_TIME = 0.1f;
    // An instruction comes in once the one it replaces has gone.
    static constexpr float INSTRUCTIONS_SHOW_DELAY = 0.1f;
    static constexpr float INSTRUCTIONS_LEAVE_TIME = 0.1f;
    // Instruction keys beside the mutations' own (their values, for the position step).
    static constexpr int32_t INSTRUCTION_MUTATION = 10;
    static constexpr int32_t INSTRUCTION_LETTER = 11;
    static constexpr int32_t INSTRUCTION_TUTORIAL = 12;
    // Every instruction keeps at least this many pixels to either canvas edge.
    static constexpr float INSTRUCTION_MARGIN = 2;
    static constexpr float TOOLTIP_TIME = 2.0f;
    // Between the lowest mutation button and the tooltip of a used-up mutation under it.
    static constexpr float TOOLTIP_GAP = 2;
    // The top of the column of mutation buttons, this far below the canvas top: under the step's
    // instruction and high enough that the top row of a strand of 16 letters stays clear of it.
    static constexpr float MUTATIONS_TOP = 25;
    static constexpr float OTHER_GAME_NAME_WIDTH = 66;
    // The daily button sits on the main menu's bottom row, ending this far left of the stats
    // button, as wide as its text needs.
    static constexpr float DAILY_GAP = 2;
    // The main menu's title stands this far below the canvas top (its bottom edge).
    static constexpr float TITLE_TOP = 40;
    // The top of the main menu's bottom row of buttons (statistics, settings, daily).
    static constexpr float MAIN_MENU_ROW_TOP = 14;
    // The daily button's calendar, also the daily level's badge.
    static constexpr const char* DAILY_ICON = "daily.png";
    static constexpr float DAILY_PADDING = 4;
    // The week's steps stand just over the daily button, centred on it, clear of the focus frame.
    static constexpr float DAILY_STEPS_Y = 16;
    // The "origin" / "target" line rests under the strands at most this high and at least this
    // high; a strand that can grow lower has the two words stacked in the band between the strands'
    // letters instead, the lower one's bottom at BOTTOM_HELP_STACK_Y.
    static constexpr int32_t BOTTOM_HELP_MAX_Y = 18;
    static constexpr int32_t BOTTOM_HELP_MIN_Y = 3;
    static constexpr float BOTTOM_HELP_HIDDEN_Y = -10;
    static constexpr float BOTTOM_HELP_STACK_Y = 1;
    static constexpr float BOTTOM_HELP_LINE_PITCH = 9;
    // The band between the strands that nothing of theirs reaches, whatever their length: from
    // past the player's cursor arrow to a pixel before the target's letters (first and last column).
    static constexpr int32_t BETWEEN_STRANDS_LEFT = 53;
    static constexpr int32_t BETWEEN_STRANDS_RIGHT = 84;

    // The "copied" note of the daily's share, near the canvas bottom, clear of the win popup.
    static constexpr float SHARE_TOOLTIP_Y = 4;

    enum MenuType : int32_t { MENU_WIN = 0, MENU_PAUSE = 1, MENU_SETTINGS = 2, MENU_GAME_OVER = 3 };

    static UI* Get() { return _instance; }

    UI();
    ~UI() override;
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    void Install() override;
    void Uninstall() override {}
    void Update(float dt) override;

    void SetUIMode(UIMode mode);
    UIMode GetUIMode() const { return _mode; }
    void NewLevel();
    bool BackInGameTapped();
    void MenuTapped();
    // An end popup that rises over the top-left menu button (a long strand's): the button leaves
    // while the popup covers it, and comes back as it closes (whichever mode follows says then).
    void SetTopLeftMenuCovered(bool covered);
    // The top-left menu's buttons' box on the canvas.
    engine::Rect TopLeftMenuBox() const;
    void PlayTapped();
    void DailyTapped();
    // The main menu's daily button: "Daily" and the day, then a tick once the day is solved.
    static std::string DailyButtonText(int32_t day, int32_t month, bool solved);
    // Shown on the main menu once the four lessons are done.
    kvUILayoutableMenu* GetDailyMenu() const { return _dailyMenu; }

    // The button column of the win, pause, settings and game-over popups, on the button layer the
    // popup about to open takes.
    kvUILayoutableMenu* CreateMenu(engine::Node* parent, MenuType type);
    // A popup answer: a rectangle button without icon or sound, 45 pixels wide or wider to keep
    // ANSWER_PADDING on either side of its label.
    static constexpr float ANSWER_PADDING = 4;
    engine::MenuItem* CreateAnswerButton(kvUILayoutableMenu* menu, const std::string& label,
                                         std::function<void()> action);
    // "chrono": the clock icon and the time.
    kvUILayoutableNode* CreateChronoNode(float seconds);
    // "comp_levels": one row per pack (GamePlayData::ALL_PACKS) or the one pack's row, each its bar
    // and "completed/levels" (the locked text for a locked pack), refreshed from the save at once;
    // rows rowHeight apart.
    static constexpr float LEVELS_ROW = 8;
    static kvUILayoutableNode* CreateLevelsCompletedNode(uint32_t pack, float rowHeight = LEVELS_ROW);
    // Height on the main menu of the first row of the display: 92, raised so that the last of
    // many packs stays above the other-game promotion.
    static float MainMenuLevelsCompletedY(size_t packs);
    static void _UpdateLevelsCompletedNode(engine::Node* node);
    // The filled pixels of a bar `width` wide: at least one once a level is done, and the whole
    // width only when every level is.
    static int32_t LevelsCompletedBar(uint32_t completed, uint32_t levels, int32_t width);
    // The bar's percentage that shows exactly `filled` of its `width` pixels.
    static float LevelsCompletedPercentage(int32_t filled, int32_t width);
    // The pause popup in game, the settings popup from the main menu.
    void _ShowPopup(bool inGame);
    void _RefreshMusicSoundAnimBtns();
    static void _ShowHowToPlay();
    static void _ShowStats();

    // How to play: the rules, then each move beside its pictogram, then a button to the keys. Texts start at
    // HOWTOPLAY_X and stay within HOWTOPLAY_WIDTH of the popup's inner width; a wrapped line
    // keeps to its own column, right of its picture or of its keys.
    static constexpr float HOWTOPLAY_X = 6;
    static constexpr float HOWTOPLAY_WIDTH = 110;
    static constexpr float HOWTOPLAY_GAP = 3;
    static constexpr float HOWTOPLAY_TEXT_X = 30;
    // The still frames have two blank rows under the strand and the label sits level with it.
    static constexpr float HOWTOPLAY_PICTURE_BLANK = 2;
    static constexpr float HOWTOPLAY_TEXT_TOP = 3;
    static constexpr float HOWTOPLAY_KEY_GAP = 4;
    static constexpr float HOWTOPLAY_KEYS_WIDTH = 52;
    // The keys stand out from what they do, in the colour of the lessons' hints.
    static constexpr engine::Color3B KEY_COLOR{255, 174, 66};
    // "help_text" and "help_text2", one paragraph.
    static std::string HowToPlayText();
    static kvUILayoutableNode* CreateHowToPlayNode();
    // The keyboard page that the how-to-play popup opens over itself.
    static kvUILayoutableNode* CreateKeysNode();
    static void _ShowKeys();
    // A line of the keys text: "Enter, Space: press"; a line ending in a colon heads the list.
    struct KeyLine {
        std::string keys, action;
    };
    static std::vector<KeyLine> SplitKeyLines(const std::string& text);
    // The icon of the animations toggle for a setting.
    static std::string AnimationsIcon(int32_t setting);

    // Statistics: a list of named figures, the levels completed per pack, the best times.
    static constexpr float STATS_X = 6;
    static constexpr float STATS_WIDTH = 110;
    static constexpr float STATS_GAP = 3;
    // Apart enough that one row's outlined text keeps clear of the next one's.
    static constexpr float STATS_PACK_ROW = 10;
    // Between a pack's star and its count of stars.
    static constexpr float STATS_STAR_GAP = 2;
    static constexpr size_t STATS_BEST_COLUMNS = 3;
    // Rows of best times a page: with its heading and buttons a page keeps within the canvas.
    static constexpr size_t STATS_BEST_ROWS = 14;
    static constexpr float STATS_TIME_GAP = 3;
    struct StatsLine {
        std::string name, label, value;
    };
    static std::string PlayTimeText(float playTime);
    static std::vector<StatsLine> StatsSummary(const SaveData& save);
    // The achievements the save holds as earned, in the file's order; icons STATS_ACH_STEP apart.
    static std::vector<const kvAchievement*> EarnedAchievements(const SaveData& save);
    static constexpr size_t STATS_ACH_COLUMNS = 7;
    static constexpr float STATS_ACH_STEP = 16;
    static constexpr uint8_t STATS_ACH_DIM = 70;
    // The achievements page of the statistics: every icon, the earned ones bright.
    static kvUILayoutableNode* CreateAchievementsNode();
    static void _ShowAchievements();
    // "pack-level" and "m:ss" of every level won since times are kept, in table order.
    static std::vector<StatsLine> BestTimes(SaveData& save);
    static kvUILayoutableNode* CreateStatsNode();
    // One page of the best times, from the first entry of `page`; `more` tells whether a next
    // page follows (its button is on this one).
    static kvUILayoutableNode* CreateBestTimesNode(size_t page, bool& more);
    static void _ShowBestTimes(size_t page);
    // "stats_best", then "stats_best_2" and on.
    static std::string BestTimesPopupName(size_t page);
    // Hours and whole minutes of a play time in seconds; a negative time is 0, and hours stop at
    // the largest int.
    static void SplitPlayTime(float playTime, int& hours, int& minutes);
    static constexpr double MAX_PLAY_SECONDS = 2147483647.0 * 3600 + 3599;
    static void _Event(const std::string& action);
    // The tooltip banner, at (W - width) / 2 and `y`, or at H / 2 - 5 when `y` is negative;
    // one at a time: a new one replaces the last, and a change of mode takes it away.
    engine::Node* _ShowTooltip(const std::string& text, float y = -1);
    engine::Node* GetTooltip() const;
    // "available": the localised "available" text, a colon, and the remaining / allowed count of
    // the mutation in the current level ("0" when it allows none), red once none is left.
    engine::Node* _CreateAvailableNode(Mutation mutation);
    // A mutation button's "inner": its animation shows, or its still frame when the Animations
    // setting is off.
    static void RefreshMutationAnimation(engine::Node* inner);
    kvUIPopup* GetOpenPopup() const { return _openPopup; }
    LevelSelectNode* GetLevelSelect() const { return _levelSelect; }

    void _MutationTapped(Mutation mutation);
    void _ValidLineTapped();
    void _ACTGTapped(ACTG letter);
    void _UpTapped();
    void _DownTapped();
    void _CancelTapped();
    void _UpdateChronoTime(float seconds);
    // "%d:%02d" of whole minutes and seconds: an hour reads 60:00.
    static std::string FormatChrono(float seconds);
    // A label and its colon, spaced as the current language spaces it.
    static std::string WithColon(const std::string& label);
    // Maximum cursor position for a mutation on a strand of that length.
    static int32_t MaxPosition(Mutation mutation, int32_t length);
    // The letters a substitution or insertion offers at a position, in the order T, C, A, G.
    static std::vector<ACTG> OfferedLetters(Mutation mutation, const DNA& strand, int32_t position);

    // The instruction label of a key (the tutorial's text is INSTRUCTION_TUTORIAL), or null.
    kvUILayoutableLabel* GetInstruction(int32_t key) const;
    // The key of the instruction the current mode shows, or -1.
    int32_t GetInstructionKey() const { return _instructionKey; }
    // What a screen that comes in waits for: the one it replaces to leave. Zero within the level.
    float GetEnterDelay() const { return _enterDelay; }

    Mutation GetMutation() const { return _mutation; }
    int32_t GetPosition() const { return _position; }
    int32_t GetMaxPosition() const { return _maxPosition; }
    const std::vector<ACTG>& GetLetters() const { return _letters; }
    kvUILayoutableMenu* GetChooseMutationMenu() const { return _chooseMutationMenu; }
    kvUILayoutableMenu* GetLetterMenu() const { return _letterMenu; }
    kvUILayoutableMenu* GetPlayMenu() const { return _playMenu; }
    kvUILayoutableNode* GetLevelsCompleted() const { return _levelsCompleted; }
    // The cross-promotion of the main menu: built at install from the second run on, else null.
    kvUILayoutableNode* GetOtherGame() const { return _otherGame; }
    // "other_game": a button launching one of the studio's other games, picked at random, under
    // a "try our game" line; laid out but not yet on the canvas. Null without a game to show.
    kvUILayoutableNode* _CreateOtherGameNode();
    // Where the bottom help rests for a strand node at `strandY` of `length` letters that may grow
    // by `insertions`: under the strands at `y`, or stacked between them.
    struct BottomHelpPlace {
        bool stacked = false;
        int32_t y = 0;
    };
    static BottomHelpPlace PlaceBottomHelp(float strandY, int32_t insertions, int32_t length);
    kvUILayoutableNode* GetBottomHelp() const { return _bottomHelp; }
    kvUILayoutableMenu* GetMutationHeader() const { return _mutationHeader; }
    engine::Node* GetLevelBadge() const;
    // Keys and the mouse wheel (UIKeyboard.cpp); null before Install.
    UIKeyboard* GetKeyboard() const { return _keyboard.get(); }
    // In the position step: the cursor at `position` (kept within range), as if moved there.
    void FocusPosition(int32_t position);
    // Flashes a button's "blink" sprite for ever, or stops it.
    void Blink(engine::Node* button, bool blink) { _BlinkButton(button, blink); }

  private:
    kvUILayoutableMenuItemSprite* _CreateSquareButton(kvUILayoutableMenu* menu, const std::string& icon,
                                                      std::function<void()> action);
    kvUILayoutableMenuItemSprite* _CreateRoundButton(kvUILayoutableMenu* menu, const std::string& icon,
                                                     std::function<void()> action);

  public:
    // `width` 0: 45 pixels without an icon, 90 with one.
    static kvUILayoutableMenuItemSprite*
    _CreateRectangleButton(kvUILayoutableMenu* menu, const std::string& icon, const std::string& text,
                           std::function<void()> action, bool sound, float width = 0);

  private:
    void _BackToMenu();
    void _ToggleMusic();
    void _ToggleSound();
    void _ToggleAnimations();
    void _SetTutoText();
    void _CreateInstructions();
    void _RefreshInstructions();
    void _RemoveTooltip();
    void _BlinkButton(engine::Node* button, bool blink);
    void _CreateMutationButton(kvUILayoutableMenu* menu, Mutation mutation);
    void _CreateACTGButton(kvUILayoutableMenu* menu, ACTG letter);
    void _Mutate(ACTG letter);
    void _RefreshDNASel();
    static kvUILayoutableLabel* _Label(const std::string& text);
    void _CreateBottomHelp();
    void _PlaceBottomHelp();
    void _RefreshMutationHeader(UIMode mode);
    void _RefreshLevelBadge(UIMode mode);
    void _RefreshDailyButton(UIMode mode);

    static UI* _instance;

    UIMode _mode = UI_MODE_MAIN_MENU;
    Mutation _mutation = Mutation::INS;
    std::vector<ACTG> _letters;
    int32_t _position = 0;
    int32_t _maxPosition = 0;

    kvUILayoutableMenu* _chooseMutationMenu = nullptr;
    kvUILayoutableMenu* _positionMenu = nullptr;
    kvUILayoutableMenu* _letterMenu = nullptr;
    kvUILayoutableMenu* _cancelMenu = nullptr;
    kvUILayoutableMenu* _topLeftMenu = nullptr;
    kvUILayoutableMenu* _playMenu = nullptr;
    kvUILayoutableMenu* _dailyMenu = nullptr;
    std::string _dailyText;
    kvUILayoutableMenu* _mainButtons = nullptr;
    kvUILayoutableMenuItemSprite* _topLeftBack = nullptr;
    kvUILayoutableMenuItemSprite* _topLeftMenuButton = nullptr;
    bool _topLeftCovered = false;
    DNANode* _menuHelix = nullptr;
    kvUILayoutableNode* _chrono = nullptr;
    kvUILayoutableLabel* _chronoLabel = nullptr;
    std::map<int32_t, kvUILayoutableLabel*> _instructions;
    int32_t _instructionKey = -1;
    float _enterDelay = 0;
    std::vector<kvUILayoutable*> _mainMenuGroup;
    std::vector<kvUILayoutable*> _inGameGroup;
    kvUILayoutableLabel* _tutoLabel = nullptr;
    kvUILayoutableMenuItemSprite* _validButton = nullptr;
    kvUILayoutableMenuItemSprite* _soundButton = nullptr;
    kvUILayoutableMenuItemSprite* _musicButton = nullptr;
    kvUILayoutableMenuItemSprite* _animationsButton = nullptr;
    kvUIPopup* _openPopup = nullptr;
    kvUILayoutableNode* _lsHeader = nullptr;
    LevelSelectNode* _levelSelect = nullptr;
    std::vector<kvUILayoutable*> _levelSelectionGroup;
    kvUILayoutableNode* _levelsCompleted = nullptr;
    kvUILayoutableNode* _otherGame = nullptr;
    kvUILayoutableMenu* _mutationHeader = nullptr;
    kvUILayoutableNode* _bottomHelp = nullptr;
    kvUILayoutableSprite* _levelBadge = nullptr;
    engine::RefPtr<engine::Node> _tooltip;
    std::unique_ptr<UIKeyboard> _keyboard;
};
