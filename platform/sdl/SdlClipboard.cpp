/*
 * Routes the engine's copied texts to SDL's clipboard through a hook that reports false, after
 * logging SDL's error, when SDL refuses.
 */
#include "platform/sdl/SdlClipboard.h"

#include "engine/core/Log.h"
#include "engine/io/Clipboard.h"

#include <SDL.h>

namespace platform {

void installSdlClipboard() {
    engine::Clipboard::setHook([](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            engine::log("Clipboard: %s", SDL_GetError());
            return false;
        }
        return true;
    });
}

} // namespace platform
