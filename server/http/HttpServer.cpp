// The server's network side on the network library's event loop. Each connection lives on a
// strand of its own; the registry below, shared by all, knows what each one is doing so that room
// is made by closing quiet connections, never ones holding a request.
#include "server/http/HttpServer.h"

#include "server/http/HttpAnswerText.h"
#include "server/http/HttpClientAddress.h"
#include "server/http/HttpRequestReader.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// A connection whose answer went out with "Connection: close" lingers this long, reading what the
// client still sends, so that closing does not reset the answer away before the client read it.
constexpr double LINGER_SECONDS = 1;
// Shorter while stopping, so that lingering connections do not use up the time Drain allows for
// the rest.
constexpr double STOPPING_LINGER_SECONDS = 0.1;
// Past the bound, this many more connections may be open at once to be told 503; beyond, a new
// connection is closed at once.
constexpr size_t REFUSING_ROOM = 64;
// Quiet connections over the bound per address are found at about this interval even when nobody
// new connects.
constexpr auto SWEEP_PERIOD = std::chrono::milliseconds(250);
// Connections closed for time or room are summed up in the log at most this often.
constexpr auto DROP_REPORT_PERIOD = std::chrono::seconds(10);
constexpr size_t READ_CHUNK = 16384;

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// What a connection is doing decides whether it may be closed for room: LINGER at once, QUIET and
// READING after quietSeconds without a Touch, HANDLING and WRITING not at all. Drain, once its
// grace is over, closes connections in every phase.
enum class Phase {
    QUIET,    // waiting for a request: nothing of it has come
    READING,  // part of a request has come
    HANDLING, // a whole request is with the handler
    WRITING,  // its answer is going out
    LINGER,   // answered, closing
};

class Connection;

} // namespace

// State shared by the server, its connections and the callbacks waiting on the loop, held by
// shared_ptr so that it lives as long as the last of them. Accepting, sweeping and shutting down
// run on the control strand and so never overlap; connections run on strands of their own and
// reach in through Touch, Remove and Log. Code that uses entries or the counters must hold mutex.
struct HttpServer::Core : std::enable_shared_from_this<HttpServer::Core> {
    HttpHandler handler;
    HttpServerOptions options;
    HttpLog log;
    // Separate from mutex, so a slow log sink does not hold up the registry.
    std::mutex logMutex;

    net::io_context io;
    net::strand<net::io_context::executor_type> control{io.get_executor()};
    tcp::acceptor acceptor{control};
    net::steady_timer sweepTimer{control};
    net::steady_timer untilTimer{control};
    net::steady_timer graceTimer{control};
    net::steady_timer retryTimer{control};
    net::posix::stream_descriptor wakeReader{control};
    int wakeWrite = -1;
    // A member because the pending read writes into it after WaitForWake has returned.
    char wakeByte = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> ended{false};
    std::atomic<int> port{0};

    struct Entry {
        // Weak, so the registry does not keep a closed connection alive; empty between the making
        // of the entry and of its connection.
        std::weak_ptr<Connection> connection;
        std::string address;
        Phase phase = Phase::QUIET;
        Clock::time_point since;
    };
    mutable std::mutex mutex;
    // A missing entry is how a connection learns that it was evicted: Touch returns false and it
    // closes itself.
    std::unordered_map<uint64_t, Entry> entries;
    // Ids are not reused, so a late Touch or Remove from an evicted connection cannot hit a newer
    // one.
    uint64_t nextId = 1;
    size_t droppedForTime = 0, droppedForRoom = 0, refused = 0;
    Clock::time_point nextReport = Clock::now() + DROP_REPORT_PERIOD;

    Core(HttpHandler h, HttpServerOptions o, HttpLog l)
        : handler(std::move(h)), options(std::move(o)), log(std::move(l)) {
        int fds[2];
        // Non-blocking, so that Stop cannot hang in a signal handler when the pipe is full;
        // close-on-exec keeps both ends out of programs this process starts.
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeReader.assign(fds[0]);
            wakeWrite = fds[1];
        }
        // Run's caller is the first loop thread, so one is the least there can be.
        if (options.threads < 1) options.threads = 1;
    }
    ~Core() {
        if (wakeWrite >= 0) close(wakeWrite);
    }

    void Log(const HttpLogEntry& entry) {
        if (!log) return;
        // Entries come from several loop threads; the lock lets the sink handle one call at a
        // time.
        std::lock_guard lock(logMutex);
        log(entry);
    }
    void Notice(const std::string& text) {
        HttpLogEntry entry;
        entry.kind = HttpLogEntry::Kind::NOTICE;
        entry.note = text;
        Log(entry);
    }

    // Registry, any thread. Touch is false once the connection was chosen to make room.
    bool Touch(uint64_t id, Phase phase) {
        std::lock_guard lock(mutex);
        auto found = entries.find(id);
        if (found == entries.end()) return false;
        found->second.phase = phase;
        // Even a repeated phase restarts the clock, so a client that keeps sending does not count
        // as quiet.
        found->second.since = Clock::now();
        return true;
    }
    void Remove(uint64_t id, bool forTime) {
        std::lock_guard lock(mutex);
        // A connection evicted for room is already gone from the map, so erase returns 0 and it is
        // not counted a second time.
        if (entries.erase(id) && forTime) ++droppedForTime;
    }
    bool Quiet(const Entry& entry, Clock::time_point now) const {
        if (entry.phase == Phase::LINGER) return true;
        return (entry.phase == Phase::QUIET || entry.phase == Phase::READING) &&
               now - entry.since >= Seconds(options.limits.quietSeconds);
    }
    // Takes the connections out of the registry (under mutex) and has them closed.
    void EvictLocked(const std::vector<uint64_t>& ids, std::vector<std::weak_ptr<Connection>>& closing) {
        for (uint64_t id : ids) {
            auto found = entries.find(id);
            if (found == entries.end()) continue;
            closing.push_back(found->second.connection);
            // Erased at once rather than when the socket closes, so the number of entries is right
            // before CloseAll has run.
            entries.erase(found);
            ++droppedForRoom;
        }
    }
    // An address's quiet connections past the bound per address, oldest first; every address's
    // when address is empty. room: how many newcomers the bound must leave space for.
    void TrimLocked(const std::string& address, size_t room,
                    std::vector<std::weak_ptr<Connection>>& closing) {
        const Clock::time_point now = Clock::now();
        std::map<std::string, std::vector<std::pair<Clock::time_point, uint64_t>>> quiet;
        for (const auto& [id, entry] : entries)
            if ((address.empty() || entry.address == address) && Quiet(entry, now))
                quiet[entry.address].emplace_back(entry.since, id);
        std::vector<uint64_t> ids;
        for (auto& [from, list] : quiet) {
            // The guard stops the unsigned subtraction from wrapping. With a bound of 8 and room
            // 1, keep is 7, so of 9 quiet connections the two oldest go.
            const size_t keep =
                options.limits.maxQuietPerAddress > room ? options.limits.maxQuietPerAddress - room : 0;
            if (list.size() <= keep) continue;
            std::sort(list.begin(), list.end());
            for (size_t i = 0; i + keep < list.size(); ++i)
                ids.push_back(list[i].second);
        }
        EvictLocked(ids, closing);
    }
    // One quiet connection to close for room: the oldest of the address with most connections.
    bool MakeRoomLocked(std::vector<std::weak_ptr<Connection>>& closing) {
        const Clock::time_point now = Clock::now();
        std::map<std::string, size_t> perAddress;
        // Busy connections count towards an address's total, though only quiet ones can be picked.
        for (const auto& [id, entry] : entries)
            ++perAddress[entry.address];
        const Entry* best = nullptr;
        uint64_t bestId = 0;
        for (const auto& [id, entry] : entries) {
            if (!Quiet(entry, now)) continue;
            // If one address has 5 connections and another 2, the first loses its longest quiet
            // one, even if one of the second's has waited longer. Waiting time decides only within
            // one address or between equal totals.
            if (!best || perAddress[entry.address] > perAddress[best->address] ||
                (perAddress[entry.address] == perAddress[best->address] && entry.since < best->since)) {
                best = &entry;
                bestId = id;
            }
        }
        if (!best) return false;
        EvictLocked({bestId}, closing);
        return true;
    }
    void CloseAll(const std::vector<std::weak_ptr<Connection>>& closing);

    void Accept();
    void OnAccept(const boost::system::error_code& error, tcp::socket socket);
    void Sweep();
    void Shutdown();
    void Drain(Clock::time_point until);
    void WaitForWake();
};

namespace {

// One client's connection, from accept to close. Reading goes through _ReadSome, _OnRead and
// _Proceed until a request is whole; _Dispatch hands it to the handler, whose answer returns
// through _Answer and _OnWritten to either the next request or _Linger. Once started, its changing
// members are used only on its own strand, and each pending operation holds a shared_ptr that
// keeps the object alive.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    using Core = HttpServer::Core;

    Connection(std::shared_ptr<Core> core, tcp::socket socket, uint64_t id, std::string peer)
        : _core(std::move(core)), _executor(socket.get_executor()), _stream(std::move(socket)), _id(id),
          _peer(std::move(peer)), _reader(_core->options.limits.maxHeadBytes) {}

    const net::any_io_executor& Executor() const { return _executor; }

    void Start() {
        _deadline = Clock::now() + Seconds(_core->options.limits.headSeconds);
        _ReadSome();
    }

    // Tells a client there is no room now, then closes.
    void Refuse() {
        HttpResponse busy;
        busy.status = 503;
        busy.contentType = "text/plain";
        busy.body = "the server is busy; try again shortly\n";
        busy.headers.emplace_back("Retry-After", std::to_string(_core->options.limits.retryAfterSeconds));
        busy.note = "no room";
        _began = Clock::now();
        _entry.method = "-";
        _entry.target = "-";
        _closeAfter = true;
        _Answer(std::move(busy));
    }

    // Closed to make room or because the server stops; already out of the registry.
    void Evict() { _Close(false); }

    // Stopping: a connection between requests closes now, one with a request finishes it.
    void StopSoon() {
        // The others notice stopping later: _Answer turns it into a close, and _ReadSome closes
        // when nothing more is buffered.
        if (_phase == Phase::QUIET || _phase == Phase::READING || _phase == Phase::LINGER) _Close(false);
    }

  private:
    void _ReadSome() {
        if (_closed) return;
        if (_core->stopping && _reader.idle()) return _Close(false);
        _phase = _reader.idle() ? Phase::QUIET : Phase::READING;
        // False means the connection was evicted and its posted close may still be on the way.
        if (!_core->Touch(_id, _phase)) return _Close(false);
        // An absolute time, so a client that sends a byte now and then does not push it back.
        _stream.expires_at(_deadline);
        _stream.async_read_some(net::buffer(_chunk),
                                [self = shared_from_this()](const boost::system::error_code& error,
                                                            size_t got) { self->_OnRead(error, got); });
    }

    void _OnRead(const boost::system::error_code& error, size_t got) {
        if (_closed) return;
        if (error) {
            // A client that went quiet or never finished its request: nobody to answer.
            return _Close(error == boost::beast::error::timeout);
        }
        // Tested before Feed, which ends the idleness. From its first byte the whole request, body
        // included, has headSeconds to arrive.
        if (_reader.idle() && got > 0) _deadline = Clock::now() + Seconds(_core->options.limits.headSeconds);
        if (!_core->Touch(_id, Phase::READING)) return _Close(false);
        _Proceed(_reader.Feed(std::string_view(_chunk.data(), got)));
    }

    void _Proceed(HttpRequestReader::Step step) {
        using Step = HttpRequestReader::Step;
        if (_closed) return;
        switch (step) {
        case Step::MORE:
            return _ReadSome();
        case Step::HEAD: {
            const HttpLimits& limits = _core->options.limits;
            size_t limit = limits.bodyLimit ? limits.bodyLimit(_reader.request()) : limits.maxBodyBytes;
            Step next = _reader.LimitBody(limit);
            // A declared length over the bound has already given FAILED here, so that client gets
            // a 413 instead of leave to send.
            if (next == Step::MORE && _reader.expectsContinue()) return _Continue();
            return _Proceed(next);
        }
        case Step::DONE:
            return _Dispatch();
        case Step::FAILED: {
            HttpResponse failure;
            failure.status = _reader.failureStatus();
            failure.contentType = "text/plain";
            failure.body = std::string(http::Reason(failure.status)) + "\n";
            failure.note = _reader.failureNote();
            _entry.method = _reader.headDone() ? _reader.request().method : "-";
            // The reader reports HEAD as GET, so the method is put back for the log.
            if (_reader.headDone() && _reader.headOnly()) _entry.method = "HEAD";
            _entry.target = _reader.headDone() ? _reader.target() : "-";
            _entry.client = _peer;
            _began = Clock::now();
            _closeAfter = true;
            return _Answer(std::move(failure));
        }
        }
    }

    // The client waits for leave before it sends its body.
    void _Continue() {
        // Static because the bytes must outlive this call while the write is pending.
        static const std::string CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
        _stream.expires_after(Seconds(_core->options.limits.writeSeconds));
        net::async_write(_stream, net::buffer(CONTINUE),
                         [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                             if (error) return self->_Close(false);
                             self->_ReadSome();
                         });
    }

    void _Dispatch() {
        // What is needed from the reader is copied before Take resets it.
        _headOnly = _reader.headOnly();
        _closeAfter = !_reader.keepAlive();
        // A fresh entry, so a kept connection does not log the previous request's note again.
        _entry = HttpLogEntry();
        _entry.method = _headOnly ? "HEAD" : _reader.request().method;
        _entry.target = _reader.target();
        HttpRequest request = _reader.Take();
        request.clientAddress = http::ClientAddress(_peer, request, _core->options.trustedProxies);
        _entry.client = request.clientAddress;
        _phase = Phase::HANDLING;
        if (!_core->Touch(_id, _phase)) return _Close(false);
        // The handler may take as long as it needs; the next timeout is set by _Answer.
        _stream.expires_never();
        _began = Clock::now();

        // Shared by all copies of done, so whichever call comes first wins and the others do
        // nothing.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        HttpDone done = [self = shared_from_this(), answered](HttpResponse response) {
            // Once the loop has ended nobody is left to carry the answer.
            if (answered->exchange(true) || self->_core->ended) return;
            // A handler may answer from any thread, while _Answer must run on this connection's
            // strand.
            net::post(self->Executor(), [self, response = std::move(response)]() mutable {
                self->_Answer(std::move(response));
            });
        };
        try {
            // done is passed as a copy, so it can still be called below; if the handler answered
            // before it threw, the 500 is dropped.
            _core->handler(request, done);
        } catch (const std::exception& failure) {
            done(_InternalError(failure.what()));
        } catch (...) {
            done(_InternalError("unknown exception"));
        }
    }

    static HttpResponse _InternalError(const std::string& what) {
        HttpResponse response;
        response.status = 500;
        response.contentType = "text/plain";
        response.body = "internal error\n";
        // The cause goes to the log through note; the client sees only the general text.
        response.note = "internal error: " + what;
        return response;
    }

    void _Answer(HttpResponse response) {
        if (_closed) return;
        // Must come before AnswerText, which is told whether the connection closes.
        if (_core->stopping) _closeAfter = true;
        _out = http::AnswerText(response, _headOnly, _closeAfter);
        _entry.status = response.status;
        _entry.note = std::move(response.note);
        if (_entry.client.empty()) _entry.client = _peer;
        _phase = Phase::WRITING;
        if (!_core->Touch(_id, _phase)) return _Close(false);
        // Set once for the whole answer, however many writes it takes.
        _stream.expires_after(Seconds(_core->options.limits.writeSeconds));
        net::async_write(_stream, net::buffer(_out),
                         [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                             self->_OnWritten(error);
                         });
    }

    void _OnWritten(const boost::system::error_code& error) {
        // For a handled request this runs from the hand-over to the handler until the answer is
        // written or the write fails.
        _entry.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - _began).count();
        if (error) {
            _entry.delivered = false;
            _entry.failure = error == boost::beast::error::timeout ? "the client did not take it in time"
                                                                   : error.message();
        }
        _core->Log(_entry);
        _out.clear();
        if (error || _closed) return _Close(false);
        if (_closeAfter) return _Linger();
        _headOnly = false;
        // With bytes of a next request buffered the client is already in mid-request and gets
        // headSeconds; otherwise it has idleSeconds to begin one.
        _deadline = Clock::now() + Seconds(_reader.idle() ? _core->options.limits.idleSeconds
                                                          : _core->options.limits.headSeconds);
        // A pipelined request already buffered waits for its turn behind other connections.
        net::post(_executor, [self = shared_from_this()] { self->_Proceed(self->_reader.Resume()); });
    }

    void _Linger() {
        _phase = Phase::LINGER;
        if (!_core->Touch(_id, _phase)) return _Close(false);
        boost::system::error_code ignored;
        // Closing only the sending side tells the client that the answer is complete, while its
        // own bytes can still be read.
        _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Not renewed by _Drain, so a client that keeps sending cannot stretch it.
        _stream.expires_after(Seconds(_core->stopping ? STOPPING_LINGER_SECONDS : LINGER_SECONDS));
        _Drain();
    }

    void _Drain() {
        _stream.async_read_some(net::buffer(_chunk),
                                [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                                    // The client closing its side arrives as an error too and ends
                                    // the loop.
                                    if (error || self->_closed) return self->_Close(false);
                                    self->_Drain();
                                });
    }

    void _Close(bool forTime) {
        if (_closed) return;
        // Set before the socket closes, so late answers and the callbacks of cancelled operations
        // find the connection closed.
        _closed = true;
        boost::system::error_code ignored;
        _stream.socket().close(ignored);
        _core->Remove(_id, forTime);
    }

    std::shared_ptr<Core> _core;
    // Declared before _stream because it is read from the socket that _stream then takes over.
    // Being a constant copy, it can be used from other threads.
    const net::any_io_executor _executor;
    boost::beast::tcp_stream _stream;
    const uint64_t _id;
    const std::string _peer;
    HttpRequestReader _reader;
    std::array<char, READ_CHUNK> _chunk{};
    std::string _out;
    Clock::time_point _deadline;
    Clock::time_point _began;
    Phase _phase = Phase::QUIET;
    bool _closed = false;
    bool _closeAfter = false;
    bool _headOnly = false;
    HttpLogEntry _entry;
};

} // namespace

void HttpServer::Core::CloseAll(const std::vector<std::weak_ptr<Connection>>& closing) {
    // Evict is posted, not called: it must run on the connection's strand, and it takes mutex
    // through Remove.
    for (const auto& weak : closing)
        if (auto connection = weak.lock())
            net::post(connection->Executor(), [connection] { connection->Evict(); });
}

void HttpServer::Core::Accept() {
    if (stopping) return;
    // One accept is pending at a time, and each socket gets a strand of its own.
    acceptor.async_accept(
        net::make_strand(io),
        [self = shared_from_this()](const boost::system::error_code& error, tcp::socket socket) {
            self->OnAccept(error, std::move(socket));
        });
}

void HttpServer::Core::OnAccept(const boost::system::error_code& error, tcp::socket socket) {
    if (stopping) return;
    if (error) {
        if (error == net::error::operation_aborted || error == net::error::bad_descriptor) return;
        if (error == net::error::no_descriptors || error == net::error::no_buffer_space) {
            // Out of descriptors: make room and try again shortly rather than spin on the listener.
            std::vector<std::weak_ptr<Connection>> closing;
            {
                std::lock_guard lock(mutex);
                MakeRoomLocked(closing);
            }
            CloseAll(closing);
            retryTimer.expires_after(std::chrono::milliseconds(20));
            retryTimer.async_wait([self = shared_from_this()](const boost::system::error_code& cancelled) {
                if (!cancelled) self->Accept();
            });
            return;
        }
        return Accept();
    }
    boost::system::error_code ignored;
    tcp::endpoint remote = socket.remote_endpoint(ignored);
    socket.set_option(tcp::no_delay(true), ignored);
    std::string peer = http::NormalAddress(remote.address().to_string());

    enum class Admit { SERVE, REFUSE, DROP } admit = Admit::SERVE;
    std::vector<std::weak_ptr<Connection>> closing;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex);
        // The newcomer will be quiet itself, so one place is left for it.
        TrimLocked(peer, 1, closing);
        const size_t bound = options.limits.maxConnections;
        // Ends when there is room or when no quiet connection is left to close.
        while (entries.size() >= bound && MakeRoomLocked(closing)) {
        }
        if (entries.size() >= bound) {
            // With a bound of 1000, 1000 to 1063 entries mean a 503, and 1064 or more an immediate
            // drop.
            admit = entries.size() >= bound + REFUSING_ROOM ? Admit::DROP : Admit::REFUSE;
            ++refused;
        }
        if (admit != Admit::DROP) {
            // The entry is made before the connection object, so that the count and the decision
            // fall under one lock. A refused connection starts as LINGER, which lets it be evicted
            // straight away when room is needed.
            id = nextId++;
            entries[id] =
                Entry{{}, peer, admit == Admit::REFUSE ? Phase::LINGER : Phase::QUIET, Clock::now()};
        }
    }
    CloseAll(closing);
    // A dropped socket is closed by its destructor when it goes out of scope.
    if (admit != Admit::DROP) {
        auto connection = std::make_shared<Connection>(shared_from_this(), std::move(socket), id, peer);
        {
            std::lock_guard lock(mutex);
            auto found = entries.find(id);
            if (found != entries.end()) found->second.connection = connection;
        }
        // Posted only once the entry holds the connection, so an eviction can reach it from the
        // start.
        net::post(connection->Executor(), [connection, admit] {
            if (admit == Admit::REFUSE) {
                connection->Refuse();
            } else {
                connection->Start();
            }
        });
    }
    Accept();
}

void HttpServer::Core::Sweep() {
    if (stopping) return;
    std::vector<std::weak_ptr<Connection>> closing;
    std::string report;
    {
        std::lock_guard lock(mutex);
        // There is no newcomer to provide for here: every address is trimmed to the full bound.
        TrimLocked("", 0, closing);
        if (Clock::now() >= nextReport) {
            if (droppedForTime + droppedForRoom + refused > 0)
                report = "connections closed in the last " +
                         std::to_string(
                             std::chrono::duration_cast<std::chrono::seconds>(DROP_REPORT_PERIOD).count()) +
                         " s: " + std::to_string(droppedForTime) + " too slow or idle, " +
                         std::to_string(droppedForRoom) + " to make room, " + std::to_string(refused) +
                         " told the server is busy";
            droppedForTime = droppedForRoom = refused = 0;
            nextReport = Clock::now() + DROP_REPORT_PERIOD;
        }
    }
    CloseAll(closing);
    // Logged after the lock is released, so the sink does not run with the registry held.
    if (!report.empty()) Notice(report);
    sweepTimer.expires_after(SWEEP_PERIOD);
    sweepTimer.async_wait([self = shared_from_this()](const boost::system::error_code& cancelled) {
        if (!cancelled) self->Sweep();
    });
}

void HttpServer::Core::WaitForWake() {
    wakeReader.async_read_some(net::buffer(&wakeByte, 1),
                               [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                                   // Shutdown cancels this read itself; any other outcome, a byte
                                   // or an error, stops the server.
                                   if (error == net::error::operation_aborted) return;
                                   self->Shutdown();
                               });
}

void HttpServer::Core::Shutdown() {
    // Stop and the until timer may both lead here; only the first one goes on.
    if (stopping.exchange(true)) return;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    // A wait left pending would keep io.run from returning.
    sweepTimer.cancel();
    untilTimer.cancel();
    retryTimer.cancel();
    wakeReader.cancel(ignored);
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(mutex);
        for (auto& [id, entry] : entries)
            if (auto connection = entry.connection.lock()) open.push_back(connection);
    }
    for (auto& connection : open)
        net::post(connection->Executor(), [connection] { connection->StopSoon(); });
    Drain(Clock::now() + Seconds(options.limits.stopSeconds));
}

void HttpServer::Core::Drain(Clock::time_point until) {
    std::vector<std::weak_ptr<Connection>> closing;
    {
        std::lock_guard lock(mutex);
        // No timer is set again, so with the last connection gone the loop can run out of work and
        // Run returns.
        if (entries.empty()) return;
        // Whatever is still open after the grace closes anyway.
        if (Clock::now() >= until) {
            for (auto& [id, entry] : entries)
                closing.push_back(entry.connection);
            // Cleared here, so Touch fails for all of them even before their posted close has run.
            entries.clear();
        }
    }
    if (!closing.empty()) return CloseAll(closing);
    graceTimer.expires_after(std::chrono::milliseconds(20));
    graceTimer.async_wait(
        [self = shared_from_this(), until](const boost::system::error_code&) { self->Drain(until); });
}

HttpServer::HttpServer(HttpHandler handler, HttpServerOptions options, HttpLog log)
    : _core(std::make_shared<Core>(std::move(handler), std::move(options), std::move(log))) {}

HttpServer::~HttpServer() {
    // Run must have returned by now. Handlers still at work in other threads hold done, which from
    // here on drops their answers.
    _core->ended = true;
    boost::system::error_code ignored;
    _core->acceptor.close(ignored);
    _core->wakeReader.close(ignored);
    // Handlers still queued hold their connections, and the connections this core.
    _core->io.restart();
    // Runs what is ready without waiting. A loop that ran out of work counts as stopped, and
    // without the restart poll would return at once.
    _core->io.poll();
}

bool HttpServer::Listen(const std::string& address, int port, std::string& error) {
    const std::string where = address + ":" + std::to_string(port);
    boost::system::error_code failed;
    tcp::resolver resolver(_core->io);
    auto found = resolver.resolve(address, std::to_string(port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, failed);
    if (failed || found.empty()) {
        error = "cannot listen on " + where + ": " + (failed ? failed.message() : "no such address");
        return false;
    }
    // Only the first address found is used, even when a name has several.
    tcp::endpoint endpoint = found.begin()->endpoint();
    tcp::acceptor& acceptor = _core->acceptor;
    acceptor.open(endpoint.protocol(), failed);
    // Address reuse lets a restart bind over the last run's closing connections; it never lets two
    // listening sockets share a port (port reuse would, and stays off).
    if (!failed) acceptor.set_option(tcp::acceptor::reuse_address(true), failed);
    // Each step runs only if the one before it succeeded, so failed keeps the first error.
    if (!failed) acceptor.bind(endpoint, failed);
    if (!failed) acceptor.listen(net::socket_base::max_listen_connections, failed);
    if (failed) {
        if (failed == net::error::address_in_use) {
            error = "cannot listen on " + where + ": the port is already in use (is another server running?)";
        } else {
            error = "cannot listen on " + where + ": " + failed.message();
        }
        boost::system::error_code ignored;
        // Leaves the acceptor closed, so Listen can be called again with another port.
        acceptor.close(ignored);
        return false;
    }
    // Asked back from the socket, because port 0 lets the system choose one.
    _core->port = acceptor.local_endpoint(failed).port();
    return true;
}

int HttpServer::Port() const {
    return _core->port;
}

size_t HttpServer::OpenConnections() const {
    std::lock_guard lock(_core->mutex);
    // Includes refused connections still being answered, and leaves out evicted ones whose sockets
    // are about to close.
    return _core->entries.size();
}

void HttpServer::Stop() noexcept {
    // Only what a signal handler may do: a flag and a write to the loop's wake-up pipe.
    if (_core->wakeWrite >= 0) {
        char byte = 1;
        // When Stop is called before Run, the byte waits in the pipe and stops the loop once it
        // starts. With the pipe full the write fails, which loses nothing because bytes are
        // already waiting.
        ssize_t written = write(_core->wakeWrite, &byte, 1);
        (void)written;
    }
}

void HttpServer::Run(std::optional<std::chrono::steady_clock::time_point> until) {
    Core& core = *_core;
    // Runs on the control strand, where the acceptor and timers belong, once the threads below
    // drive the loop.
    net::post(core.control, [&core, until] {
        if (until) {
            core.untilTimer.expires_at(*until);
            core.untilTimer.async_wait(
                [self = core.shared_from_this()](const boost::system::error_code& cancelled) {
                    if (!cancelled) self->Shutdown();
                });
        }
        core.WaitForWake();
        if (core.acceptor.is_open()) core.Accept();
        core.Sweep();
    });
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is one of them: 4 threads means 3 started here.
    for (int i = 1; i < core.options.threads; ++i)
        threads.emplace_back([&core] { core.io.run(); });
    core.io.run();
    for (auto& thread : threads)
        thread.join();
    // Set only after the join, when no loop thread is left to carry an answer.
    core.ended = true;
}
