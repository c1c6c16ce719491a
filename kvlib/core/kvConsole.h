#pragma once

#include "kvlib/core/kvManager.h"

#include <cstdint>
#include <map>
#include <string>

// Levelled, coloured, position-fixed console lines for developer tools. This build has no
// console window, so printing does nothing; diagnostics go through the engine's log instead.
class kvConsole : public kvManager {
public:
    enum ELogLevel { LOG_DEBUG, LOG_INFO, LOG_WARNING, LOG_ERROR };

    static kvConsole* Get() { return _instance; }

    kvConsole();
    ~kvConsole() override;

    void Log(ELogLevel level, const char* format, ...);
    void Log(ELogLevel level, int column, int row, const char* format, ...);
    void Log(uint16_t colorAttribute, int column, int row, const char* format, ...);
    void LogId(const std::string& id, const char* format, ...);
    // Reserves a line per identifier from its first use on.
    void LogFixed(const std::string& id, const char* format, ...);
    void CreateConsole(bool create);

    uint32_t GetFixedLine(const std::string& id) const;
    size_t GetNbFixedLines() const { return _fixedLines.size(); }
    int GetColumns() const { return _columns; }
    int GetRows() const { return _rows; }

private:
    uint16_t _GetColor(ELogLevel level) const;

    static kvConsole* _instance;
    std::map<std::string, uint32_t> _fixedLines;
    int _columns = 160;
    int _rows = 70;
    int _cursor = 0;
};
