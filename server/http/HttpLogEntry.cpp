#include "server/http/HttpServer.h"

#include "engine/core/Log.h"

std::string HttpLogEntry::Line() const {
    if (kind == Kind::NOTICE) return engine::printable(note);
    std::string line = client + " " + engine::printable(method) + " " +
                       engine::printable(target.substr(0, 200)) + " -> " + std::to_string(status) + " " +
                       engine::printable(note);
    if (!delivered) line += " (not delivered: " + failure + ")";
    return line;
}
