/*
 * Reads and writes whole files for the subcommands and turns a failure into one line on stderr. A
 * log sink keeps the engine's latest line in a string guarded by a mutex, and the next failure
 * message takes it as detail. Reading and writing empty that string just before they call the
 * engine, so an older line is not attached to a new failure. Until Setup has run, no sink is in
 * place and messages carry no detail.
 */
#include "tools/quarn-tool/ToolFiles.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

std::mutex g_mutex;
std::string g_lastLog;

std::string TakeLastLog() {
    std::lock_guard lock(g_mutex);
    std::string line = std::move(g_lastLog);
    // A moved-from string has an unspecified value; without the clear, an old line could turn up
    // again in a later message.
    g_lastLog.clear();
    return line;
}

} // namespace

namespace ToolFiles {

void Setup() {
    engine::setLogSink([](const std::string& line) {
        std::lock_guard lock(g_mutex);
        g_lastLog = line;
    });
    engine::FileUtils::getInstance()->setNotifyMissingFile(false);
}

int Fail(const std::string& command, const std::string& file, const std::string& reason) {
    std::string detail = TakeLastLog();
    // Trailing line breaks would split the message: "bad data\n" has to come out as " (bad data)".
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
        detail.pop_back();
    }
    std::fprintf(stderr, "quarn-tool %s: %s: %s%s%s\n", command.c_str(), engine::printable(file).c_str(),
                 engine::printable(reason).c_str(), detail.empty() ? "" : " (",
                 detail.empty() ? "" : (detail + ")").c_str());
    return 1;
}

int Usage(const std::string& command, const std::string& usage) {
    std::fprintf(stderr, "quarn-tool %s: usage: quarn-tool %s\n", command.c_str(), usage.c_str());
    return 2;
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If no absolute path can be formed, the path is used as given. Normalizing works on the text
    // alone: "a/../b" under /w becomes "/w/b".
    return error ? path : absolute.lexically_normal().string();
}

bool Read(const std::string& command, const std::string& path, std::vector<uint8_t>& out, int64_t maxSize) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(Absolute(path), error);
    if (!std::filesystem::exists(status)) {
        Fail(command, path, "no such file");
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        Fail(command, path, "is a directory");
        return false;
    }
    std::uintmax_t size = std::filesystem::file_size(Absolute(path), error);
    // A size that cannot be determined is not an error here; the read below gets the same limit.
    if (!error && size > static_cast<std::uintmax_t>(maxSize)) {
        Fail(command, path,
             "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxSize) + ")");
        return false;
    }
    TakeLastLog();
    out = engine::FileUtils::getInstance()->getDataFromFile(Absolute(path), maxSize);
    // An empty result stands for a failed read as well as an empty file, so the message names
    // both.
    if (out.empty()) {
        Fail(command, path, "empty or unreadable file");
        return false;
    }
    return true;
}

bool Write(const std::string& command, const std::string& path, const std::vector<uint8_t>& bytes) {
    TakeLastLog();
    if (!engine::FileUtils::getInstance()->writeDataDurably(bytes, Absolute(path))) {
        Fail(command, path, "cannot write");
        return false;
    }
    return true;
}

} // namespace ToolFiles
