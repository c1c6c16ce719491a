/*
 * Serves HTTP over non-blocking sockets from a single poll loop. Run waits for events and passes
 * each ready connection to _Read or _Write; _Read collects bytes for _Serve, which cuts complete
 * requests out of them, calls the handler and has _Answer format and start sending the result.
 * What the socket does not take at once is finished by _Write on later wake-ups, after which the
 * connection waits for its next request or lingers before closing. Closing only marks a connection
 * dead; Run removes it at the start of a later pass, so references and indexes hold within a pass.
 */
#include "tools/config-server/HttpFront.h"

#include "engine/core/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Shared by the whole process, since a signal handler has no object to reach. Nothing clears it:
// once set, a later Run ends before its first poll.
std::atomic<bool> g_stop{false};

// A connection whose answer went out lingers this long, reading what the client still sends, so
// that closing does not reset the answer away before the client has read it.
constexpr double LINGER_SECONDS = 1;
// Reads per wake-up of one connection: bounds what one client can make the server buffer.
constexpr int READS_PER_WAKE = 4;
// With four reads per wake-up, one connection adds at most 4 * 16384 = 65536 bytes to its buffer
// before the others get their turn.
constexpr size_t READ_CHUNK = 16384;
// Dropped connections are summed up in the log at most this often.
constexpr double DROP_REPORT_SECONDS = 10;

HttpFront::Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<HttpFront::Clock::duration>(std::chrono::duration<double>(seconds));
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    }
    return "Unknown";
}

// The port is left out, so that all connections of one host share the same text: it is the key of
// the per-address count.
std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

} // namespace

// One client's socket and its progress. The phase goes HEAD, BODY, WRITE, then back to HEAD when
// the connection is kept, or on to LINGER when it is to be closed. The phase also decides whether
// the loop polls for reading or writing.
struct HttpFront::Connection {
    enum class Phase { HEAD, BODY, WRITE, LINGER };

    int fd = -1;
    uint64_t id = 0;
    std::string address;
    Phase phase = Phase::HEAD;
    // What runs out here depends on the phase: time to send a request, to begin the next one, to
    // take the answer, or to linger. Run closes the connection once it has passed.
    Clock::time_point deadline;
    bool started = false;    // a byte of the current request has arrived
    bool peerClosed = false; // the client will send nothing more
    bool closeAfter = false;
    bool dead = false;
    // Received but not yet used; it can already hold the start of the next request, or several
    // whole ones.
    std::string in;
    std::string out;
    size_t sent = 0;
    size_t bodyLeft = 0;
    HttpRequestHead head;
    std::string logLine; // written once the answer has gone out

    // Tells which connections may be closed to make room. One in WRITE is spared, so an answer
    // under way is not cut short for a newcomer.
    bool Waiting() const { return phase != Phase::WRITE; }
};

HttpFront::HttpFront(Handler handler, Logger logger, Limits limits)
    : _handler(std::move(handler)), _logger(std::move(logger)), _limits(limits) {}

HttpFront::~HttpFront() {
    // A dead connection's descriptor is closed already and its number may belong to another file
    // by now, so it must not be closed twice.
    for (auto& connection : _connections)
        if (!connection->dead) close(connection->fd);
    if (_listener >= 0) close(_listener);
}

// Only stores an atomic flag, which keeps it fit for a signal handler. The loop sees it when the
// signal interrupts poll, or about a second later at the latest if no handler call is holding the
// thread.
void HttpFront::Stop() {
    g_stop = true;
}

// Tries the first address the lookup returns and no other. On failure it fills error, closes what
// it opened and leaves _listener and _port as they were.
bool HttpFront::Listen(const std::string& address, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    std::string where = address + ":" + std::to_string(port);
    if (int failed = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found)) {
        error = "cannot listen on " + where + ": " + gai_strerror(failed);
        return false;
    }
    // Non-blocking, because _Accept keeps accepting until nothing is waiting and would otherwise
    // hang on the last call.
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = "cannot listen on " + where + ": " + std::strerror(errno);
        freeaddrinfo(found);
        return false;
    }
    // Address reuse lets a restart bind over the last run's closing connections; it never lets two
    // listening sockets share a port. Port reuse would, and a second server would then take half
    // the requests: it stays off.
    int on = 1, off = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &off, sizeof off);
    int bound = bind(fd, found->ai_addr, found->ai_addrlen);
    // Kept before freeaddrinfo, which may change errno.
    int saved = errno;
    freeaddrinfo(found);
    if (bound != 0 || listen(fd, SOMAXCONN) != 0) {
        // The bind went well, so the failure is listen's and errno is still its own.
        if (bound == 0) saved = errno;
        if (saved == EADDRINUSE) {
            error = "cannot listen on " + where + ": the port is already in use (is another server running?)";
        } else {
            error = "cannot listen on " + where + ": " + std::strerror(saved);
        }
        close(fd);
        return false;
    }
    // Asks the socket for its port, since a request for port 0 leaves the choice to the system.
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    _port = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(local).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(local).sin_port);
    _listener = fd;
    return true;
}

// Each pass closes what has expired, removes the dead, polls, serves the ready connections and
// accepts new ones last. On return all connections are closed, but the listener stays open until
// the destructor.
void HttpFront::Run(std::optional<Clock::time_point> until) {
    std::vector<pollfd> polled;
    size_t droppedForTime = 0, droppedForRoom = 0;
    Clock::time_point nextReport = Clock::now() + Seconds(DROP_REPORT_SECONDS);
    _droppedForRoom = &droppedForRoom;
    while (!g_stop) {
        Clock::time_point now = Clock::now();
        if (until && now >= *until) break;
        // An answer not taken in time gets its own log line, and the end of a linger is a normal
        // close. The rest are only counted, so that many idle clients do not flood the log.
        for (auto& connection : _connections) {
            if (connection->dead || now < connection->deadline) continue;
            if (connection->phase == Connection::Phase::WRITE && _logger) {
                _logger(connection->logLine + " (not delivered: the client did not take it in time)");
            } else if (connection->phase != Connection::Phase::LINGER) {
                ++droppedForTime;
            }
            _Close(*connection);
        }
        // The one place where closed connections leave the list. It comes before the poll set is
        // built, so that polled[i + 1] belongs to _connections[i] for the rest of the pass.
        std::erase_if(_connections, [](const auto& connection) { return connection->dead; });
        if (now >= nextReport) {
            if (droppedForTime + droppedForRoom > 0 && _logger)
                _logger("connections closed in the last " + std::to_string(int(DROP_REPORT_SECONDS)) +
                        " s: " + std::to_string(droppedForTime) + " too slow or idle, " +
                        std::to_string(droppedForRoom) + " to make room");
            droppedForTime = droppedForRoom = 0;
            nextReport = now + Seconds(DROP_REPORT_SECONDS);
        }

        // Sleeps a second at most even when nothing is due, so that a stop flag set without
        // interrupting poll, and the drop report, are noticed.
        Clock::time_point wake = now + Seconds(1);
        if (until) wake = std::min(wake, *until);
        polled.clear();
        polled.push_back({_listener, POLLIN, 0});
        for (auto& connection : _connections) {
            short events = connection->phase == Connection::Phase::WRITE ? POLLOUT : POLLIN;
            polled.push_back({connection->fd, events, 0});
            wake = std::min(wake, connection->deadline);
        }
        // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and the loop would
        // spin until the deadline passed.
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        int ready = poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0)));
        if (ready < 0) {
            // A signal arrived, perhaps the one that asks to stop: going round again checks the
            // flag.
            if (errno == EINTR) continue;
            if (_logger) _logger(std::string("poll failed: ") + std::strerror(errno));
            break;
        }
        now = Clock::now();
        const size_t count = _connections.size();
        for (size_t i = 0; i < count; ++i) {
            Connection& connection = *_connections[i];
            // poll also reports errors and hang-ups that were not asked for; the recv or send that
            // follows then brings out the cause.
            if (connection.dead || polled[i + 1].revents == 0) continue;
            if (connection.phase == Connection::Phase::WRITE) {
                _Write(connection, now);
                // Requests that arrived together are already in the buffer, and poll will not
                // report bytes that have left the socket, so they must be taken up here.
                if (!connection.dead && connection.phase == Connection::Phase::HEAD && !connection.in.empty())
                    _Serve(connection, now);
            } else {
                _Read(connection, now);
            }
        }
        // Left until the connections are served: accepting appends to the list and may close
        // others to make room, which this pass's poll results know nothing of.
        if (polled[0].revents & POLLIN) _Accept(now);
    }
    // It points to a local of this function, so it must not outlive the loop.
    _droppedForRoom = nullptr;
    for (auto& connection : _connections)
        if (!connection->dead) _Close(*connection);
    _connections.clear();
}

void HttpFront::_Accept(Clock::time_point now) {
    // A bounded batch per wake-up, so a flood of new connections cannot starve the others.
    for (int i = 0; i < 64; ++i) {
        sockaddr_storage remote{};
        socklen_t length = sizeof remote;
        int fd =
            accept4(_listener, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // An interrupted call or a client that gave up while queued says nothing about the next in
        // line, so the batch goes on. Other errors end it, including the usual one of an empty
        // queue.
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: make room for the next attempt rather than spin on the listener.
            if (errno == EMFILE || errno == ENFILE) _MakeRoom("");
            return;
        }
        std::string address = AddressText(remote);
        // Room is made before the newcomer is counted. When none can be made, it is closed without
        // an answer.
        if (!_MakeRoom(address)) {
            close(fd);
            continue;
        }
        int on = 1;
        // Sends small answers at once instead of holding them back to be joined with later data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // Ids only grow, so the smallest id is the connection accepted first; _MakeRoom relies on
        // this.
        connection->id = _nextId++;
        connection->address = address;
        // A client that sends nothing gets the head time, not the longer idle time; its first byte
        // starts that time afresh in _Read.
        connection->deadline = now + Seconds(_limits.headSeconds);
        // Both counts are taken back in _Close, and must change together with the list of live
        // connections.
        ++_perAddress[address];
        ++_live;
        _connections.push_back(std::move(connection));
    }
}

// Applies the address's own bound first, then the total. With the default 32 per address, a host
// holding 32 loses its oldest waiting one, leaving 31, and the newcomer makes 32 again. That drop
// also lowers the total, so a full server at 1000 is then at 999 and closes no second connection.
bool HttpFront::_MakeRoom(const std::string& address) {
    // The oldest waiting connection of an address (any address when empty), or null.
    auto oldestOf = [&](const std::string& from) -> Connection* {
        Connection* oldest = nullptr;
        for (auto& connection : _connections) {
            if (connection->dead || !connection->Waiting()) continue;
            if (!from.empty() && connection->address != from) continue;
            if (!oldest || connection->id < oldest->id) oldest = connection.get();
        }
        return oldest;
    };
    auto drop = [&](Connection* connection) {
        if (!connection) return false;
        _Close(*connection);
        // Null outside Run, where nobody is counting.
        if (_droppedForRoom) ++*_droppedForRoom;
        return true;
    };
    if (address.empty()) return drop(oldestOf(""));
    auto counted = _perAddress.find(address);
    if (counted != _perAddress.end() && counted->second >= _limits.maxPerAddress && !drop(oldestOf(address)))
        return false;
    // Takes from the address with the most connections, so a host that opens many pays before one
    // that holds a few. If all of that host's are being written to, the oldest waiting one of any
    // address goes instead.
    if (_live >= _limits.maxConnections) {
        std::string busiest;
        size_t most = 0;
        for (const auto& [from, count] : _perAddress) {
            if (count > most) {
                busiest = from;
                most = count;
            }
        }
        if (!drop(oldestOf(busiest)) && !drop(oldestOf(""))) return false;
    }
    return true;
}

// Reads a bounded number of chunks, then lets _Serve see what has gathered. Bytes left in the
// socket are not lost, as poll reports them again on the next pass.
void HttpFront::_Read(Connection& connection, Clock::time_point now) {
    char buffer[READ_CHUNK];
    for (int i = 0; i < READS_PER_WAKE; ++i) {
        ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            // The answer is out and the connection is closing: input is read only to empty the
            // socket, and thrown away.
            if (connection.phase == Connection::Phase::LINGER) continue;
            connection.in.append(buffer, static_cast<size_t>(got));
            // Only the first byte of a request sets the deadline. Later ones do not extend it, so
            // a client sending a byte at a time still has to finish head and body within the 2 s
            // of the default limits.
            if (!connection.started) {
                connection.started = true;
                connection.deadline = now + Seconds(_limits.headSeconds);
            }
            continue;
        }
        // The client may have ended its side right after a complete request, so what was read
        // before is still served below.
        if (got == 0) {
            connection.peerClosed = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        _Close(connection);
        return;
    }
    if (connection.phase == Connection::Phase::LINGER) {
        if (connection.peerClosed) _Close(connection);
        return;
    }
    _Serve(connection, now);
    // Closed before its request was complete: nobody to answer.
    if (!connection.dead && connection.peerClosed && connection.phase != Connection::Phase::WRITE)
        _Close(connection);
}

// Handles as many buffered requests as it can, in order. It stops when one is incomplete, when an
// answer is not fully sent, or when the connection is closing, so answers keep the order of their
// requests.
void HttpFront::_Serve(Connection& connection, Clock::time_point now) {
    using Phase = Connection::Phase;
    while (!connection.dead && (connection.phase == Phase::HEAD || connection.phase == Phase::BODY)) {
        if (connection.phase == Phase::HEAD) {
            std::string_view buffered(connection.in);
            // The search stops at the limit, so a head whose blank line ends beyond it is refused
            // even if all of it has arrived. Fewer bytes without an end simply mean waiting for
            // more.
            size_t end = HttpRequestHead::FindEnd(buffered.substr(0, _limits.maxHeadBytes));
            if (end == std::string_view::npos) {
                if (connection.in.size() >= _limits.maxHeadBytes)
                    _Answer(connection, {431, "text/plain", "request head too large\n", "head too large"},
                            "-", "-", true, now);
                return;
            }
            HttpRequestHead head;
            std::string error;
            // Parsing has to come before the erase, which leaves the buffered view pointing at
            // moved bytes.
            bool parsed = HttpRequestHead::Parse(buffered.substr(0, end), head, error);
            connection.in.erase(0, end);
            if (!parsed) {
                _Answer(connection, {400, "text/plain", "bad request\n", error}, "-", "-", true, now);
                return;
            }
            // This refusal, like the other early ones, closes the connection: the body is not
            // read, so the start of a following request cannot be found.
            if (head.chunked) {
                _Answer(connection, {411, "text/plain", "a body needs a Content-Length\n", "chunked body"},
                        head.method, head.target, true, now);
                return;
            }
            if (head.contentLength > _limits.maxBodyBytes) {
                _Answer(connection, {413, "text/plain", "body too large\n", "body too large"}, head.method,
                        head.target, true, now);
                return;
            }
            connection.bodyLeft = head.contentLength;
            // Kept in the connection because the body may take several more wake-ups to arrive.
            connection.head = std::move(head);
            connection.phase = Phase::BODY;
        }
        // Drops body bytes as they come. With a Content-Length of 10 and 4 bytes buffered, 4 go
        // and bodyLeft is 6; the next read removes 6 more, and whatever follows starts the next
        // request.
        size_t take = std::min(connection.bodyLeft, connection.in.size());
        connection.in.erase(0, take);
        connection.bodyLeft -= take;
        if (connection.bodyLeft > 0) return;

        const HttpRequestHead& head = connection.head;
        Answer answer;
        if (head.method == "OPTIONS") {
            // A browser's preflight, should a page send a header that needs one.
            answer = {204, "text/plain", "", "preflight"};
        } else if (head.method != "GET") {
            answer = {405, "text/plain", "only GET (and OPTIONS) is answered\n", "method not allowed"};
        } else {
            // The handler runs on the loop's thread, so every other client waits while it works.
            // An exception costs this request a 500 rather than ending the loop, and its text goes
            // to the log, not to the client.
            try {
                answer = _handler(head);
            } catch (const std::exception& failure) {
                answer = {500, "text/plain", "internal error\n",
                          std::string("internal error: ") + failure.what()};
            }
        }
        _Answer(connection, answer, head.method, head.target, !head.keepAlive || connection.peerClosed, now);
    }
}

// Puts head and body into one string and starts sending it. On return the connection may be
// waiting to write, ready for the next request, lingering or dead, so callers must look at its
// state again.
void HttpFront::_Answer(Connection& connection, const Answer& answer, const std::string& method,
                        const std::string& target, bool close, Clock::time_point now) {
    std::string& out = connection.out;
    out = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    if (answer.status == 405) out += "Allow: GET, OPTIONS\r\n";
    // The web build's page fetches from another origin: the browser shows it the answer only so.
    out += "Access-Control-Allow-Origin: *\r\n";
    if (answer.status == 204)
        out += "Access-Control-Allow-Methods: GET\r\nAccess-Control-Allow-Headers: *\r\n"
               "Access-Control-Max-Age: 86400\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    out += answer.body;
    connection.sent = 0;
    connection.closeAfter = close;
    connection.phase = Connection::Phase::WRITE;
    connection.deadline = now + Seconds(_limits.writeSeconds);
    // Built now but logged by _Write, which knows whether the answer went out. The target is cut
    // to 200 characters, as a head may be far longer.
    connection.logLine = connection.address + " " + engine::printable(method) + " " +
                         engine::printable(target.substr(0, 200)) + " -> " + std::to_string(answer.status) +
                         " " + engine::printable(answer.note);
    _Write(connection, now);
}

void HttpFront::_Write(Connection& connection, Clock::time_point now) {
    while (connection.sent < connection.out.size()) {
        // Without MSG_NOSIGNAL, sending to a client that has gone could raise SIGPIPE and end the
        // process; this way it is an ordinary error.
        ssize_t put = send(connection.fd, connection.out.data() + connection.sent,
                           connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (put > 0) {
            connection.sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        // The socket is full. The phase stays WRITE and sent keeps the place: if 300 of 500 bytes
        // went, the next POLLOUT resumes at byte 300.
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (_logger) _logger(connection.logLine + " (not delivered: " + std::strerror(errno) + ")");
        _Close(connection);
        return;
    }
    if (_logger) _logger(connection.logLine);
    connection.out.clear();
    connection.logLine.clear();
    if (connection.closeAfter) {
        // Ends only the sending side, which tells the client the answer is complete while its
        // remaining input can still be read.
        shutdown(connection.fd, SHUT_WR);
        connection.phase = Connection::Phase::LINGER;
        connection.deadline = now + Seconds(LINGER_SECONDS);
        if (connection.peerClosed) _Close(connection);
        return;
    }
    connection.phase = Connection::Phase::HEAD;
    // Leftover bytes belong to a request already begun, so it gets the head time; an empty buffer
    // gets the longer idle time.
    connection.started = !connection.in.empty();
    connection.deadline = now + Seconds(connection.started ? _limits.headSeconds : _limits.idleSeconds);
}

// Closes the socket and takes it out of the counts, once only. The object itself stays, because
// callers up the stack still hold references to it and check dead.
void HttpFront::_Close(Connection& connection) {
    if (connection.dead) return;
    close(connection.fd);
    connection.dead = true;
    --_live;
    auto counted = _perAddress.find(connection.address);
    // Entries that reach zero are removed, so the map lists only addresses with a live connection
    // and does not grow with every client seen.
    if (counted != _perAddress.end() && --counted->second == 0) _perAddress.erase(counted);
}
