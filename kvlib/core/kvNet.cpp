#include "kvlib/core/kvNet.h"

#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"
#include "engine/io/HttpClient.h"

kvNet::kvNet() {
    if (_instance) engine::log("already existing singleton kvNet");
    _instance = this;
}

kvNet::~kvNet() {
    if (!_instance) {
        engine::log("double destroy kvNet");
    } else if (_instance == this) {
        _instance = nullptr;
    }
}

void kvNet::HTTP(const std::string& url, Callback callback) {
    engine::HttpClient::Headers headers;
    if (kvGame* game = kvGame::Get()) {
        headers.push_back("User-Agent: " + game->GetGameShortName() + " " + game->GetPlatformShortName());
    }
    auto request = std::make_shared<Request>();
    request->callback = std::move(callback);
    _pending.push_back(request);
    // The client runs this on the main thread; the record keeps the answer for the next Update.
    engine::HttpClient::getInstance()->get(url, headers, [request](int code, std::vector<uint8_t> body) {
        request->code = code;
        request->body = std::move(body);
        request->done = true;
    });
}

void kvNet::Update(float) {
    std::vector<std::shared_ptr<Request>> answered;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if ((*it)->done) {
            answered.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run after the list is settled: one may send a new request.
    for (const std::shared_ptr<Request>& request : answered) {
        if (request->callback) request->callback(request->code, request->body);
    }
}
