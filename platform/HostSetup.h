#pragma once

#include "platform/CommandLine.h"

#include <string>

namespace platform {

// What every host (window, headless, web page) sets up before the application starts: the data and
// save directories, the texture cache's file access, and the language asked for.
// False when a save directory that was asked for cannot be created.
bool setUpHostFiles(const HostOptions& options);
void setUpHostLanguage(const HostOptions& options);
// The path made absolute against the working directory; unchanged when that fails.
std::string absolutePath(const std::string& path);

} // namespace platform
