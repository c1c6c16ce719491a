#pragma once

#include "platform/Host.h"

#include "engine/app/Application.h"

#include <string>

// The host's factory for the game: the application and where its canvas is.
platform::HostedApplication createQuarnApplication(const std::string& commandLine);
