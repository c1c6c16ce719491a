#include "main/demo/DemoApplication.h"
#include "platform/Host.h"

// The application the program runs; the game takes the demo's place here.
int main(int argc, char** argv) {
    return platform::runHost(argc, argv, demo::createDemoApplication);
}
