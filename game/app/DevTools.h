#pragma once

// Connects the developer tools (kvDebug, present only in a development run) to the game: where
// the canvas is, and the popups the popup test opens. Does nothing in a player's run.
void InstallDevTools();
