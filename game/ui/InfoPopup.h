#pragma once

#include <string>

namespace engine {
class Node;
} // namespace engine
class kvUIPopup;

// The game's information pages (how to play, statistics, boards): `content` in a panel over the
// screen, closed by OK, the back key or a tap outside. `hidesBelow` hides a page it opens over.
// `overScreen` 0 or more: the page opens over a screen rather than another popup, which it dims,
// its panel kept above that canvas y.
kvUIPopup* OpenInfoPopup(const std::string& name, engine::Node* content, bool hidesBelow = true,
                         float overScreen = -1);
