#pragma once

#include <string>

// Where quarn-config-server keeps its assignment turn (--turn-file): the file is an embedded store
// (SQLite) whose counter row is the turn, so a restart goes on where the turn stopped and any
// number of processes on the file share it. A turn file of the earlier program (a decimal count)
// is taken over: the store replaces it and goes on at its count.
// Answers the store's URI for RunServer; a store in memory for an empty path, and (logged) when the
// file cannot hold one.
std::string TurnFileStore(const std::string& path);
