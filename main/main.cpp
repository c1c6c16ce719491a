#include "game/app/QuarnHost.h"
#include "platform/Host.h"

// The application the program runs.
int main(int argc, char** argv) {
    return platform::runHost(argc, argv, createQuarnApplication);
}
