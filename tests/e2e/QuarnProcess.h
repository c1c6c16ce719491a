#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int exitCode = -1; // -1 when it could not start or did not exit normally
    std::string out, err;
};

// Runs the quarn binary of this build with the arguments and waits for it; `workingDirectory` empty
// keeps the test's own.
ProcessResult runQuarn(const std::vector<std::string>& args, const std::string& workingDirectory = "");

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// A fresh directory, removed with what it holds.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return _path + "/" + name; }
    const std::string& path() const { return _path; }

  private:
    std::string _path;
};

} // namespace e2e
