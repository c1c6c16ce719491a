/*
 * Sets up a throwaway PostgreSQL cluster in a temporary directory and hands out connection strings
 * to new databases on it. The constructor runs _Init, which finds the programs, makes the
 * directory and runs initdb, and then Start; if either fails, _running is false and _why holds the
 * reason. initdb and pg_ctl go through _Run, which waits for the command and switches to the
 * postgres user when the tests run as root. The destructor stops the server before it removes the
 * directory.
 */
#include "tests/server/support/PgCluster.h"

#include "server/store/PgConnection.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program. _Run passes it on so that commands inherit the
// test's environment.
extern char** environ;

namespace {

// The first line a command prints, or "" when it cannot run.
std::string FirstLine(const char* command) {
    FILE* pipe = popen(command, "r");
    if (!pipe) return "";
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::string text = read ? line : "";
    // fgets keeps the line ending, which would otherwise become part of the path built from this
    // text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

PgCluster& PgCluster::Shared() {
    // Built at the first call and destroyed at normal program exit, so tests that never ask for it
    // start no server.
    static PgCluster cluster;
    return cluster;
}

bool PgCluster::Required() {
    const char* value = std::getenv("QUARN_REQUIRE_SERVICES");
    return value && std::string(value) == "1";
}

PgCluster::PgCluster() {
    _running = _Init() && Start();
}

PgCluster::~PgCluster() {
    if (_running) Stop();
    if (!_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
}

bool PgCluster::_Run(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> full;
    // PostgreSQL refuses to run as root. The "--" keeps runuser from taking the command's own
    // options as its own.
    if (_asPostgres) full = {"runuser", "-u", "postgres", "--"};
    full.insert(full.end(), args.begin(), args.end());
    // The pointers lead into full, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : full)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string log = _dir + "/command.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC leaves only the latest command's output in the log. stdout has to be opened before
    // stderr is duplicated from it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Death by a signal counts as failure, just like a nonzero exit code. The wait also means the
    // log is complete when it is read below.
    const bool ok =
        spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (output) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        *output = text.str();
    }
    return ok;
}

bool PgCluster::_Init() {
    _bin = FirstLine("pg_config --bindir 2>/dev/null");
    // pg_config can be installed without the server, so its answer alone proves nothing.
    if (_bin.empty() || !std::filesystem::exists(_bin + "/initdb") ||
        !std::filesystem::exists(_bin + "/pg_ctl")) {
        _why = "PostgreSQL not found (no initdb beside pg_config --bindir); install the server group of "
               "scripts/install-deps";
        return false;
    }
    char pattern[] = "/tmp/quarn-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        _why = "cannot make a temporary directory";
        return false;
    }
    // Set before the steps that can still fail, so the destructor removes the directory after
    // those failures too.
    _dir = pattern;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user) {
            _why = "running as root and there is no postgres user to run the server";
            return false;
        }
        // mkdtemp makes the directory accessible to its owner alone, so the postgres user could
        // not enter it while root owns it.
        if (chown(_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
            _why = "cannot give " + _dir + " to the postgres user";
            return false;
        }
        _asPostgres = true;
    }
    std::string output;
    if (!_Run({_bin + "/initdb", "-D", _dir + "/data", "-A", "trust", "--no-sync", "-U", "postgres", "-E",
               "UTF8", "--locale=C"},
              &output)) {
        _why = "initdb failed: " + output;
        return false;
    }
    return true;
}

bool PgCluster::Start() {
    std::string output;
    // -k puts the Unix socket into _dir, the path Uri gives as host. fsync=off gives up durability
    // after a system crash for speed.
    const std::string options = "-k " + _dir + " -c listen_addresses='' -c fsync=off -c max_connections=300";
    // -w returns once the server is ready or the start has failed, so true means that connections
    // can be made. The server's own messages go to server.log.
    if (!_Run({_bin + "/pg_ctl", "-D", _dir + "/data", "-o", options, "-l", _dir + "/server.log", "-w",
               "start"},
              &output)) {
        _why = "pg_ctl start failed: " + output;
        return false;
    }
    _running = true;
    return true;
}

bool PgCluster::Stop() {
    // Cleared before the command, so the destructor does not try again after a failed stop. The
    // data stays, and a later Start brings the same databases back.
    _running = false;
    return _Run({_bin + "/pg_ctl", "-D", _dir + "/data", "-m", "fast", "-w", "stop"});
}

std::string PgCluster::Uri(const std::string& database) const {
    // libpq takes a host that begins with a slash as a socket directory.
    return "host=" + _dir + " dbname=" + database + " user=postgres";
}

std::string PgCluster::NewDatabase() {
    // The counter rises before use, so the names run test1, test2 and so on. CREATE DATABASE needs
    // a connection to an existing database, here "postgres".
    const std::string name = "test" + std::to_string(++_databases);
    PgConnection admin(Uri("postgres"));
    admin.Script("CREATE DATABASE " + name);
    return Uri(name);
}
