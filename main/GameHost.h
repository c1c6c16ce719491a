#pragma once

#include "platform/Host.h"

#include <string>

// The game with the desktop's "Java side" and the SDK stand-ins around it.
platform::HostedApplication createGameApplication(const std::string& commandLine);
