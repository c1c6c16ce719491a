/*
 * Writes an nginx configuration and runs nginx on it as a child process, a reverse proxy on a
 * loopback port in front of the caller's upstreams. Start checks for the program, makes the
 * directory once and hands a port to _StartOn, which writes the file, starts the child and waits
 * until the port accepts. When that fails, _why holds the reason. Stop ends the child but keeps
 * the directory, so the logs stay readable and Start can be called again; the destructor removes
 * it.
 */
#include "tests/server/support/NginxProxy.h"

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as "", so a log may be asked for before it exists.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Executable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

} // namespace

bool NginxProxy::Required() {
    const char* value = std::getenv("QUARN_REQUIRE_SERVICES");
    return value && std::string(value) == "1";
}

std::string NginxProxy::Program() {
    // Debian puts it in /usr/sbin, which a normal user's PATH may lack.
    if (Executable("/usr/sbin/nginx")) return "/usr/sbin/nginx";
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    // Empty PATH entries are skipped: "/usr/local/bin::/usr/bin" tries two directories.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && Executable(dir + "/nginx")) return dir + "/nginx";
    return "";
}

NginxProxy::~NginxProxy() {
    // nginx has its logs and pid file in the directory, so it must be gone before the removal.
    Stop();
    if (!_dir.empty()) {
        // With an error code remove_all reports a failure there rather than throwing out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
}

std::string NginxProxy::ErrorLog() const {
    return ReadWhole(_dir + "/error.log");
}
std::string NginxProxy::AccessLog() const {
    return ReadWhole(_dir + "/access.log");
}

bool NginxProxy::Start(const NginxProxyOptions& options) {
    if (Program().empty()) {
        _why = "nginx not found; install the server group of scripts/install-deps";
        return false;
    }
    if (options.upstreamPorts.empty()) {
        _why = "no upstream to proxy to";
        return false;
    }
    if (_dir.empty()) {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/quarn-nginx-XXXXXX";
        if (!mkdtemp(pattern)) {
            _why = "cannot make a temporary directory";
            return false;
        }
        _dir = pattern;
        // The workers (nobody, when the master is root) create their temporary files under it.
        chmod(_dir.c_str(), 0755);
    }
    // A free port can be taken between the look and nginx's bind: try a few.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (_StartOn(FreeLoopbackPort(), options)) return true;
    // _why still tells the reason of the last attempt.
    return false;
}

std::string NginxProxy::_Configuration(int port, const NginxProxyOptions& options) const {
    std::ostringstream conf;
    conf << "worker_processes " << options.workers << ";\n"
         << "pid " << _dir << "/nginx.pid;\n"
         << "error_log " << _dir << "/error.log info;\n";
    // nginx heeds this directive only when its master runs as root.
    if (geteuid() == 0) conf << "user nobody nogroup;\n";
    conf << "events { worker_connections 2048; }\n"
         << "http {\n"
         << "    access_log " << _dir << "/access.log;\n";
    // Sets each temporary path, such as proxy_temp_path, because the built-in locations may not be
    // writable for a normal user.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf << "    " << kind << "_temp_path " << _dir << "/" << kind << ";\n";
    conf << "    client_header_timeout 2s;\n"
         << "    client_body_timeout 2s;\n"
         << "    send_timeout 5s;\n"
         << "    keepalive_timeout 5s;\n"
         << "    client_max_body_size " << options.maxBodySize << ";\n";
    // The zone belongs at the http level and the limit_req that uses it in the location below.
    // Both hang on the same condition, since limit_req needs a defined zone. A value of 10 writes
    // rate=10r/s.
    if (options.requestsPerSecond > 0)
        conf << "    limit_req_zone $binary_remote_addr zone=perclient:1m rate=" << options.requestsPerSecond
             << "r/s;\n"
             << "    limit_req_status 429;\n";
    conf << "    upstream quarn {\n"
         << "        least_conn;\n";
    // With several upstreams, one failed attempt takes a server out of the choice for a second.
    for (int upstream : options.upstreamPorts)
        conf << "        server 127.0.0.1:" << upstream << " max_fails=1 fail_timeout=1s;\n";
    conf << "        keepalive 32;\n"
         << "    }\n"
         << "    server {\n"
         << "        listen 127.0.0.1:" << port << ";\n"
         << "        location / {\n";
    if (options.requestsPerSecond > 0)
        conf << "            limit_req zone=perclient burst=" << options.burst << " nodelay;\n";
    // Keep-alive to the upstreams needs both HTTP/1.1 and the cleared Connection header, as nginx
    // would otherwise send "close". X-Forwarded-For is set, not appended to, so a value sent by
    // the client does not get through.
    conf << "            proxy_pass http://quarn;\n"
         << "            proxy_http_version 1.1;\n"
         << "            proxy_set_header Connection \"\";\n"
         << "            proxy_set_header Host $host;\n"
         << "            proxy_set_header X-Forwarded-For $remote_addr;\n"
         << "            proxy_connect_timeout 1s;\n"
         << "            proxy_read_timeout 10s;\n"
         << "            proxy_next_upstream error timeout;\n"
         << "        }\n"
         << "    }\n"
         << "}\n";
    return conf.str();
}

bool NginxProxy::_StartOn(int port, const NginxProxyOptions& options) {
    const std::string file = _dir + "/nginx.conf";
    {
        // The inner block closes the stream, so the text is flushed to disk before nginx reads it.
        std::ofstream out(file, std::ios::trunc);
        out << _Configuration(port, options);
        if (!out) {
            _why = "cannot write " + file;
            return false;
        }
    }
    // -e: the error log before the configuration is read, else the packaged path is tried.
    if (!_process.Start({Program(), "-p", _dir, "-c", file, "-e", _dir + "/error.log", "-g", "daemon off;"},
                        _dir + "/nginx.out")) {
        _why = "cannot start nginx";
        return false;
    }
    // "daemon off" keeps the master as the direct child, so WaitForPort sees it exit, for instance
    // over a bad configuration, without waiting out the timeout.
    if (WaitForPort(_process, port, 5000)) {
        _port = port;
        return true;
    }
    // Also reaps the child; without that, ChildProcess::Start would refuse the next attempt.
    _process.Stop(SIGTERM);
    _why = "nginx did not start: " + ErrorLog() + ReadWhole(_dir + "/nginx.out");
    return false;
}

void NginxProxy::Stop() {
    // SIGTERM is nginx's fast shutdown; the workers go with the master.
    _process.Stop(SIGTERM);
    _port = 0;
}
