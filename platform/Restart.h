#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A restart the application asked for (a new language takes effect from the next start): the host
// ends the run as a quit, then starts the program again with the same options in that language.
void requestRestart(const std::string& language);
// The language of the restart asked for; none when the run just ends.
std::optional<std::string> pendingRestart();
void clearRestart();

// The note a host shows once the program has closed, in the player's language; empty: none given.
void setClosingNote(const std::string& note);
const std::string& closingNote();

// The arguments (program name excluded) that start the program again: `args` without its --lang
// and --script-from, then --lang `language`, and --script-from `scriptFrom` when a script was
// stopped with lines still to run (0: none).
std::vector<std::string> restartArguments(const std::vector<std::string>& args, const std::string& language,
                                          int scriptFrom);

} // namespace platform
