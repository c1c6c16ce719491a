#include "engine/io/CurlHttpTransport.h"

#include "engine/core/Log.h"

#include <curl/curl.h>

#include <map>
#include <mutex>

namespace engine {

namespace {

constexpr long MAX_REDIRECTS = 5;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long toMilliseconds(double seconds) {
    return seconds > 0 ? static_cast<long>(seconds * 1000 + 0.5) : 0;
}

} // namespace

struct CurlHttpTransport::Job {
    HttpRequest request;
    Completion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Job() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t write(char* data, size_t size, size_t count, void* user) {
        Job* job = static_cast<Job*>(user);
        size_t bytes = size * count;
        if (bytes > job->request.maxBodySize - job->body.size()) {
            job->tooLarge = true;
            return 0; // makes curl stop with a write error
        }
        job->body.insert(job->body.end(), data, data + bytes);
        return bytes;
    }

    bool setUp() {
        easy = curl_easy_init();
        if (!easy) return false;
        for (const std::string& header : request.headers) {
            curl_slist* grown = curl_slist_append(headers, header.c_str());
            if (!grown) return false;
            headers = grown;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(request.connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMilliseconds(request.totalTimeout));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodySize));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        return true;
    }

    void finish(CURLcode code) {
        HttpResult result;
        long status = 0;
        if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status > 0) {
            result.code = static_cast<int>(status);
            result.body = std::move(body);
        } else if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            log("HttpClient: answer of %s is larger than %zu bytes", request.url.c_str(),
                request.maxBodySize);
        } else {
            log("HttpClient: GET %s failed: %s", request.url.c_str(),
                error[0] ? error : curl_easy_strerror(code));
        }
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
    _worker = std::thread([this] { _run(); });
}

CurlHttpTransport::~CurlHttpTransport() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (_worker.joinable()) _worker.join();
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
    if (job) {
        job->abandon(); // no worker to run it
        return;
    }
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
                log("HttpClient: cannot start GET %s", job->request.url.c_str());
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
            CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, easy);
            auto found = active.find(easy);
            if (found == active.end()) continue;
            std::unique_ptr<Job> job = std::move(found->second);
            active.erase(found);
            job->finish(code);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, job] : active) {
        curl_multi_remove_handle(multi, easy);
        job->abandon();
    }
}

} // namespace engine
