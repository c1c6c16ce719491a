#pragma once

#include "platform/Host.h"

namespace platform {

// The web page's host: what platform::Host does for the desktop, on the browser's terms. The page
// passes the URL's options as the command line (the same options, e.g. --lang fr, --script FILE
// of a script it fetched into the page's files). The data is packed at /data and the saves live
// at /save, which the page keeps in IndexedDB. Without a script the game runs on the browser's
// animation frames; with one, the script runs at once at fixed 1/60 s frames, as the headless runner
// runs it, and the page is told its result.
int runWebHost(int argc, char** argv, const ApplicationFactory& factory);

} // namespace platform
