/*
 * Runs the program as a child process and hands back its exit status and output. The child writes
 * both streams to files in a temporary directory, which are read after it ends and before that
 * directory is removed. Using files instead of pipes, a long output cannot block the child while
 * the parent waits.
 */
#include "QuarnProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

extern char** environ;

namespace e2e {

ProcessResult runQuarn(const std::vector<std::string>& args, const std::string& workingDirectory) {
    ProcessResult result;
    TempDir io;
    std::string outFile = io.file("stdout"), errFile = io.file("stderr");
    std::vector<std::string> argv{QUARN_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn.
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    pid_t pid = 0;
    int started = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return result;
    int status = 0;
    // A child killed by a signal keeps -1, but its output is still returned.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-e2e-XXXXXX").string();
    // mkdtemp fills in the name in place; on failure the path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data())) _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
}

} // namespace e2e
