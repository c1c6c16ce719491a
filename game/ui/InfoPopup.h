#pragma once

#include <string>

namespace engine {
class Node;
} // namespace engine
class kvUIPopup;

// The game's information pages (how to play, statistics, boards): `content` in a panel over the
// screen, closed by OK, the back key or a tap outside. `hidesBelow` hides a page it opens over.
kvUIPopup* OpenInfoPopup(const std::string& name, engine::Node* content, bool hidesBelow = true);
