#pragma once

namespace platform {

// While a desktop window is open, copied texts go to the desktop's clipboard through SDL.
void installSdlClipboard();

} // namespace platform
