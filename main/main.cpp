#include "main/GameHost.h"
#include "main/demo/DemoApplication.h"
#include "platform/Host.h"

#include <cstring>

// The game, or with --demo the engine demo scene.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--demo") == 0) return platform::runHost(argc, argv, demo::createDemoApplication);
    return platform::runHost(argc, argv, createGameApplication);
}
