#include "kvlib/core/kvConsole.h"

#include "engine/core/Log.h"

kvConsole* kvConsole::_instance = nullptr;

kvConsole::kvConsole() {
    if (_instance) engine::log("already exising kvConsole");
    _instance = this;
}

kvConsole::~kvConsole() {
    if (_instance == this) _instance = nullptr;
}

void kvConsole::Log(ELogLevel, const char*, ...) {}
void kvConsole::Log(ELogLevel, int, int, const char*, ...) {}
void kvConsole::Log(uint16_t, int, int, const char*, ...) {}
void kvConsole::LogId(const std::string&, const char*, ...) {}

void kvConsole::LogFixed(const std::string& id, const char*, ...) {
    if (!_fixedLines.contains(id)) {
        uint32_t line = static_cast<uint32_t>(_fixedLines.size());
        _fixedLines.emplace(id, line);
    }
}

void kvConsole::CreateConsole(bool) {}

uint32_t kvConsole::GetFixedLine(const std::string& id) const {
    auto it = _fixedLines.find(id);
    return it == _fixedLines.end() ? 0 : it->second;
}

uint16_t kvConsole::_GetColor(ELogLevel) const { return 0; }
