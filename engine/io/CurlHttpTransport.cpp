/*
 * Runs HTTP requests on one worker thread that drives a libcurl multi handle. send wraps a request
 * in a Job and queues it under the mutex; _run takes the queue, starts the transfers, and ends
 * them through finish or abandon, which call the completion. Completions therefore run on the
 * worker, or on the thread that calls send or the destructor when the worker never took the job.
 * The mutex guards _incoming and _stopping, while the map of active jobs belongs to the worker
 * alone.
 */
#include "engine/io/CurlHttpTransport.h"

#include "engine/core/Log.h"

#include <curl/curl.h>

#include <map>
#include <mutex>

namespace engine {

namespace {

constexpr long MAX_REDIRECTS = 5;
// A hostile answer cannot grow the header list without end.
constexpr size_t MAX_ANSWER_HEADERS = 100;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long toMilliseconds(double seconds) {
    // Rounds to the nearest millisecond: 0.0126 s becomes 13. A result of 0 means libcurl's
    // default for the connect timeout and no limit for the total one.
    return seconds > 0 ? static_cast<long>(seconds * 1000 + 0.5) : 0;
}

} // namespace

// One transfer and what it needs. libcurl keeps raw pointers to the job, its error buffer and its
// request body, so a Job must stay at one address; it is held by unique_ptr and only the pointer
// moves.
struct CurlHttpTransport::Job {
    HttpRequest request;
    Completion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    std::vector<std::string> answerHeaders;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Job() {
        // The handle goes before the header list it refers to. By then it must have left the multi
        // handle.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t write(char* data, size_t size, size_t count, void* user) {
        Job* job = static_cast<Job*>(user);
        size_t bytes = size * count;
        // The body never exceeds the limit, so the subtraction cannot wrap. With a limit of 1000
        // and 900 bytes held, 100 more fit and 101 stop the transfer.
        if (bytes > job->request.maxBodySize - job->body.size()) {
            job->tooLarge = true;
            return 0; // makes curl stop with a write error
        }
        job->body.insert(job->body.end(), data, data + bytes);
        return bytes;
    }

    // Each answer of a redirect chain starts with its status line; only the last one's headers stay.
    static size_t header(char* data, size_t size, size_t count, void* user) {
        Job* job = static_cast<Job*>(user);
        size_t bytes = size * count;
        std::string line(data, bytes);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            job->answerHeaders.clear();
        } else if (!line.empty() && line.find(':') != std::string::npos &&
                   job->answerHeaders.size() < MAX_ANSWER_HEADERS) {
            job->answerHeaders.push_back(std::move(line));
        }
        // Dropped lines are reported as consumed too, because any other count makes curl abort the
        // transfer.
        return bytes;
    }

    bool setUp() {
        easy = curl_easy_init();
        if (!easy) return false;
        for (const std::string& header : request.headers) {
            // A failed append returns null and leaves the old list intact, so `headers` is
            // replaced only on success and the destructor can still free it.
            curl_slist* grown = curl_slist_append(headers, header.c_str());
            if (!grown) return false;
            headers = grown;
        }
        bool hasBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
        if (hasBody) {
            // The body goes with the head: no wait for a 100 Continue that a server may never send.
            curl_slist* grown = curl_slist_append(headers, "Expect:");
            if (!grown) return false;
            headers = grown;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        if (request.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            // Only reads follow redirects: a write is never replayed somewhere else.
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (hasBody) {
            // The explicit size lets the body contain zero bytes. libcurl does not copy the data,
            // so request.body must stay unchanged until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
            // POSTFIELDS implies POST, so PUT and PATCH only swap the method name.
            if (request.method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for timeouts, which do not suit a multi-threaded
        // program.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(request.connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMilliseconds(request.totalTimeout));
        // Refuses an answer whose announced size is too big; `write` catches those that announce
        // none.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodySize));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Job::header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        return true;
    }

    // Any HTTP status, 404 included, counts as an answer and is passed on. Transport failures are
    // logged and deliver a default HttpResult.
    void finish(CURLcode code) {
        HttpResult result;
        long status = 0;
        if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status > 0) {
            result.code = static_cast<int>(status);
            result.body = std::move(body);
            result.headers = std::move(answerHeaders);
        } else if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            log("HttpClient: answer of %s is larger than %zu bytes", request.url.c_str(),
                request.maxBodySize);
        } else {
            log("HttpClient: %s %s failed: %s", request.method.c_str(), request.url.c_str(),
                error[0] ? error : curl_easy_strerror(code));
        }
        // Moved out first, so the job no longer holds the callback while it runs.
        Completion callback = std::move(done);
        callback(std::move(result));
    }

    void abandon() {
        Completion callback = std::move(done);
        if (callback) callback(HttpResult{});
    }
};

CurlHttpTransport::CurlHttpTransport() {
    initCurlOnce();
    _multi = curl_multi_init();
    if (!_multi) {
        log("HttpClient: cannot start libcurl");
        return;
    }
    // Started last, since the worker reads _multi. Without a multi handle there is no worker, and
    // send abandons its jobs.
    _worker = std::thread([this] { _run(); });
}

CurlHttpTransport::~CurlHttpTransport() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Ends a poll in progress, so the join need not wait out its timeout.
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (_worker.joinable()) _worker.join();
    // The worker has ended, so the queue is read without the lock. These jobs arrived after its
    // last swap.
    for (auto& job : _incoming)
        job->abandon();
    _incoming.clear();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void CurlHttpTransport::send(HttpRequest request, Completion done) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->done = std::move(done);
    {
        std::lock_guard lock(_mutex);
        if (!_stopping && _multi) {
            _incoming.push_back(std::move(job));
        }
    }
    // The job is still held here only if it was not queued. Its callback runs outside the lock, so
    // it may call send again.
    if (job) {
        job->abandon(); // no worker to run it
        return;
    }
    // Without this a new request could wait up to a second in the worker's poll.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void CurlHttpTransport::_run() {
    CURLM* multi = static_cast<CURLM*>(_multi);
    std::map<CURL*, std::unique_ptr<Job>> active;
    for (;;) {
        std::vector<std::unique_ptr<Job>> arrived;
        {
            std::lock_guard lock(_mutex);
            if (_stopping) break;
            arrived.swap(_incoming);
        }
        for (auto& job : arrived) {
            if (!job->setUp() || curl_multi_add_handle(multi, job->easy) != CURLM_OK) {
                log("HttpClient: cannot start %s %s", job->request.method.c_str(), job->request.url.c_str());
                job->abandon();
                continue;
            }
            CURL* easy = job->easy;
            active[easy] = std::move(job);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            // The result is read before the handle is removed, because removal invalidates the
            // message.
            CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, easy);
            auto found = active.find(easy);
            if (found == active.end()) continue;
            std::unique_ptr<Job> job = std::move(found->second);
            active.erase(found);
            job->finish(code);
        }
        // Sleeps until a socket is ready, a libcurl timer is due, a wakeup arrives or 1000 ms
        // pass.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, job] : active) {
        // Handles leave the multi handle here, before the map destroys the jobs and the destructor
        // cleans up _multi.
        curl_multi_remove_handle(multi, easy);
        job->abandon();
    }
}

} // namespace engine
