// Answers of the game server: the same bytes as the body of every answer, with a status and
// headers taken from the input, through the client's sign-in, a queued write and the readers of
// boards, slots, queue files and Retry-After. Nothing may crash, loop or lose the queued write
// except on an answer that settles it.
#include "platform/online/NetworkAccount.h"
#include "platform/online/OnlineClient.h"
#include "platform/online/OnlineQueue.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/ScriptedHttpTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string& Scratch() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-fuzz-online-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()) ? pattern : "/tmp");
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    static const int CODES[] = {200, 201, 401, 404, 409, 412, 422, 429, 500, 503, engine::HTTP_FAILED};
    const int code = CODES[data[0] % (sizeof CODES / sizeof CODES[0])];
    // Up to the first NUL: header lines; after it: the body.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t split = text.find('\0');
    std::vector<std::string> headers;
    std::string body = split == std::string::npos ? text : text.substr(split + 1);
    if (split != std::string::npos) {
        size_t start = 0;
        const std::string head = text.substr(0, split);
        while (start < head.size()) {
            size_t end = head.find('\n', start);
            if (end == std::string::npos) end = head.size();
            headers.push_back(head.substr(start, end - start));
            start = end + 1;
        }
    }
    engine::HttpResult answer{code, std::vector<uint8_t>(body.begin(), body.end()), headers};

    // The readers on their own.
    (void)NetworkAccount::ParseBoard("daily-2026-12-26", answer.body);
    (void)NetworkAccount::SlotOfAnswer(answer);
    (void)OnlineClient::RetryAfter(answer);
    std::vector<OnlineRecord> records;
    uint64_t next = 0;
    std::map<std::string, std::string> versions;
    if (OnlineQueue::Parse(body, records, next, versions))
        for (const OnlineRecord& record : records)
            if (record.path.rfind("/v1/", 0) != 0) std::abort();

    // The client, every answer the same.
    std::filesystem::remove_all(Scratch() + "/online");
    auto transport = std::make_shared<engine::ScriptedHttpTransport>();
    engine::ScriptedHttpTransport::Reply reply{code, answer.body, 0, headers};
    transport->setFallback(reply);
    engine::HttpClient::getInstance()->setTransport(transport);
    // Odd inputs start from a kept token (the check of it and the queue), even ones from none (the
    // sign-in that makes a player).
    engine::FileUtils::getInstance()->createDirectory(Scratch() + "/online");
    if (data[1] % 2)
        engine::FileUtils::getInstance()->writeStringToFile(
            R"({"player":"p","token":"tokentokentokentoken","name":"n"})",
            Scratch() + "/online/account.json");
    {
        NetworkAccount account("http://game.test", Scratch() + "/online");
        OnlineClient& client = account.Client();
        client.SignIn(nullptr);
        engine::MainThreadQueue::getInstance().drain();
        OnlineRecord record{0,
                            "daily",
                            "POST",
                            "/v1/daily/2026-12-26/result",
                            R"({"moves":[],"time_ms":1})",
                            "daily:2026-12-26",
                            {},
                            false};
        if (!client.Enqueue(record)) std::abort();
        for (int frame = 0; frame < 8; ++frame) {
            account.Update(1);
            engine::MainThreadQueue::getInstance().drain();
        }
        const bool settles = (code >= 200 && code < 300) ||
                             (code >= 400 && code < 500 && code != 401 && code != 408 && code != 429);
        if (client.IsSignedIn() && !settles && client.Waiting() != 1) std::abort();
        if (client.Waiting() > 1) std::abort();
    }
    engine::HttpClient::reset();
    engine::MainThreadQueue::getInstance().drain();
    return 0;
}
