/*
 * Formats printf-style messages and hands them to the debug object's on-screen log, if there is
 * one. The variants differ in their arguments, but level, colour and position are ignored; an
 * identifier becomes a prefix of the text. LogFixed also numbers its identifiers, and GetFixedLine
 * reads those numbers back.
 */
#include "kvlib/core/kvConsole.h"

#include "kvlib/core/debug/kvDebug.h"

#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>

kvConsole* kvConsole::_instance = nullptr;

kvConsole::kvConsole() {
    if (_instance) engine::log("already exising kvConsole");
    _instance = this;
}

kvConsole::~kvConsole() {
    if (_instance == this) _instance = nullptr;
}

namespace {
// There is no console window: in a development run the lines go to the on-screen log.
void ToDeveloperLog(const std::string& prefix, const char* format, va_list args) {
    kvDebug* debug = kvDebug::Get();
    if (!debug || !format) return;
    char buf[1024];
    // Text beyond 1023 characters is cut. The prefix is joined afterwards, so it does not count
    // towards that limit and a percent sign in an identifier is not read as a format.
    std::vsnprintf(buf, sizeof buf, format, args);
    debug->Note(kvDebugLog::CONSOLE, prefix + buf);
}
} // namespace

void kvConsole::Log(ELogLevel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ToDeveloperLog("", format, args);
    va_end(args);
}
void kvConsole::Log(ELogLevel, int, int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ToDeveloperLog("", format, args);
    va_end(args);
}
void kvConsole::Log(uint16_t, int, int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ToDeveloperLog("", format, args);
    va_end(args);
}
void kvConsole::LogId(const std::string& id, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ToDeveloperLog(id + ": ", format, args);
    va_end(args);
}

void kvConsole::LogFixed(const std::string& id, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ToDeveloperLog(id + ": ", format, args);
    va_end(args);
    // Lines are numbered by first use: the first identifier gets 0, the second 1, and a repeated
    // one keeps its number. This happens even when there is no debug object.
    if (!_fixedLines.contains(id)) {
        uint32_t line = static_cast<uint32_t>(_fixedLines.size());
        _fixedLines.emplace(id, line);
    }
}

void kvConsole::CreateConsole(bool) {}

uint32_t kvConsole::GetFixedLine(const std::string& id) const {
    auto it = _fixedLines.find(id);
    // 0 is returned for an unknown identifier as well as for the first one reserved.
    return it == _fixedLines.end() ? 0 : it->second;
}

uint16_t kvConsole::_GetColor(ELogLevel) const {
    return 0;
}
