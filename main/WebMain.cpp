#include "main/GameHost.h"
#include "platform/web/WebHost.h"

#include "engine/app/Application.h"

// The game in the web page.
int main(int argc, char** argv) {
    return platform::runWebHost(argc, argv, createGameApplication);
}
