#pragma once

#include <string>
#include <vector>

class Quarn;
class kvContents;

// Builds the game's start-up content list: everything the game loads before its first screen,
// in load order. Every item is kept, so nothing is unloaded afterwards.
class GameContents {
  public:
    static constexpr const char* LOGO = "kelvaro.png";
    static constexpr float SHEET_DURATION = 3.0f;
    static constexpr float ANIMATION_RATE = 0.1f;

    GameContents() = default;
    ~GameContents();
    GameContents(const GameContents&) = delete;
    GameContents& operator=(const GameContents&) = delete;

    // Appends the items to the registry; they stay owned by this object.
    void Prepare(Quarn& application, kvContents& registry);

    // "instant" in an instant app, "1" otherwise.
    static std::string SheetPrefix();

  private:
    void _Add(kvContents& registry, class kvContent* content, bool owned = true);

    std::vector<class kvContent*> _owned;
};
