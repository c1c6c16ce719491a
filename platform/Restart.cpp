/*
 * Holds the restart request and closing note for the whole process and builds the arguments for
 * the next start. The application leaves a request, the host reads it once its run is over, and
 * restartArguments then replaces the old language and script position.
 */
#include "platform/Restart.h"

namespace platform {

namespace {

struct HostRequests {
    std::optional<std::string> restartLanguage;
    std::string closingNote;
};

// Created at first use and shared by the functions below; nothing here locks it.
HostRequests& requests() {
    static HostRequests r;
    return r;
}

// An option with a value, as the command line takes it: "--name VALUE" or "--name=VALUE".
bool isOption(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

} // namespace

void requestRestart(const std::string& language) {
    requests().restartLanguage = language;
}

std::optional<std::string> pendingRestart() {
    return requests().restartLanguage;
}

void clearRestart() {
    requests().restartLanguage.reset();
}

void setClosingNote(const std::string& note) {
    requests().closingNote = note;
}

const std::string& closingNote() {
    return requests().closingNote;
}

std::vector<std::string> restartArguments(const std::vector<std::string>& args, const std::string& language,
                                          int scriptFrom) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        bool dropped = false;
        for (const char* name : {"--lang", "--script-from"}) {
            if (!isOption(args[i], name)) continue;
            dropped = true;
            // "--name VALUE" takes the next argument along.
            if (args[i] == name && i + 1 < args.size()) ++i;
        }
        // With "--lang fr --dev", language "de" and scriptFrom 0, only "--dev" is kept here and
        // the result is "--dev --lang de".
        if (!dropped) out.push_back(args[i]);
    }
    if (!language.empty()) out.insert(out.end(), {"--lang", language});
    if (scriptFrom > 0) out.insert(out.end(), {"--script-from", std::to_string(scriptFrom)});
    return out;
}

} // namespace platform
