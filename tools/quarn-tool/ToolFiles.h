#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File access and error reporting shared by the subcommands. Paths are taken relative to the
// working directory (not through the game's search paths).
namespace ToolFiles {

// Routes the engine's log lines into the next error message instead of stderr, and turns off
// missing-file notices: the tool reports each problem once, on one line.
void Setup();

// Prints "quarn-tool <command>: <file>: <reason>" (with the last engine log line, if any, as
// detail) and returns 1.
int Fail(const std::string& command, const std::string& file, const std::string& reason);
// Prints "quarn-tool <command>: usage: quarn-tool <usage>" and returns 2.
int Usage(const std::string& command, const std::string& usage);

std::string Absolute(const std::string& path);
// No file the tool works on comes near this (the data files weigh kilobytes).
constexpr int64_t MAX_INPUT_SIZE = int64_t{64} << 20;
// Reads the whole file; false after printing why (missing, a directory, larger than maxSize,
// empty, unreadable). The size is looked at before anything is read.
bool Read(const std::string& command, const std::string& path, std::vector<uint8_t>& out,
          int64_t maxSize = MAX_INPUT_SIZE);
// Writes the whole file, replacing it atomically; false after printing why.
bool Write(const std::string& command, const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ToolFiles
