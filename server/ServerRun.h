#pragma once

#include "server/ServerOptions.h"

// What a run serves: the whole API, or only the game's configuration path, answered as the
// configuration server always did (quarn-config-server is this mode over its own options).
enum class ServerMode { API, CONFIG_ONLY };

// Runs the server until it is stopped (SIGTERM, SIGINT) or --max-seconds pass; the exit status.
int RunServer(const ServerOptions& options, ServerMode mode = ServerMode::API);
