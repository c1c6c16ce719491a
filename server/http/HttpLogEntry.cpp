/*
 * Turns one log entry into a line of text, escaping control bytes in the method, the target and
 * the note.
 */
#include "server/http/HttpServer.h"

#include <cstdio>

namespace {

// Bytes that a terminal would act on are written as escapes.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string HttpLogEntry::Line() const {
    if (kind == Kind::NOTICE) return Printable(note);
    // The target is cut to 200 bytes before it is escaped, so the cut never splits an escape such
    // as \x0a.
    std::string line = client + " " + Printable(method) + " " + Printable(target.substr(0, 200)) + " -> " +
                       std::to_string(status) + " " + Printable(note);
    if (!delivered) line += " (not delivered: " + failure + ")";
    return line;
}
