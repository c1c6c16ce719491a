/*
 * Answers the game's HTTP requests in memory and keeps what they changed, so a test can both steer
 * the replies and read the resulting state. Answer logs each request that starts with base, lets
 * down and forced cut in, and then goes through the routes: those that work without a known token
 * come before the 401 check, the others after it. Tests also read and set the public maps
 * directly. The fixture at the end puts a server behind the HTTP client's transport before a test
 * and resets the client after it.
 */
#pragma once

#include "platform/online/OnlineJson.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"
#include "engine/io/ScriptedHttpTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace online_test {

// The calls of the game server that the game makes, kept in memory, behind a scripted transport:
// enough of its rules (tokens, versions, best times) for the client's tests to see what it sent.
// `down` answers every request with a network failure; `forced` replaces the next answers.
class FakeGameServer {
  public:
    using Reply = engine::ScriptedHttpTransport::Reply;

    // The version keeps its double quotes, as the ETag header carries them, so If-Match can be
    // compared as plain text.
    struct Slot {
        std::string version;
        std::string body;
        std::string playSeconds = "0";
    };

    std::string base = "http://game.test";
    bool down = false;
    // Used up from the front, one for each request that arrives while down is false. A forced
    // answer skips the routes, so the maps stay as they were.
    std::vector<Reply> forced;
    std::map<std::string, std::string> players;        // token -> player
    std::map<std::string, std::string> names;          // player -> name
    std::map<std::string, Slot> slots;                 // "player/slot"
    std::map<std::string, int64_t> best;               // "player/day" -> best ms
    // Filled before down and forced are looked at, so a count taken from here includes the
    // requests that failed.
    std::vector<std::string> seen;                     // "METHOD path", in order
    std::vector<std::string> bodies;                   // the bodies, in the same order
    std::map<std::string, ::Json::Value> achievements; // player -> {id: {"unlocked", "steps"}}
    std::map<std::string, std::string> codes;          // link code -> player
    // Shared by save versions and new player names, so a rename also moves the number of the next
    // save on.
    int versions = 0;

    static Reply Json(int code, const Json::Value& value, std::vector<std::string> headers = {}) {
        Reply reply = engine::ScriptedHttpTransport::text(code, OnlineJson::Write(value));
        reply.headers = std::move(headers);
        return reply;
    }

    // Gives nullopt, and logs nothing, for a URL that does not start with base. A request that no
    // route takes ends as 401 without a known token and as 404 with one.
    std::optional<Reply> Answer(const engine::HttpRequest& request) {
        if (request.url.rfind(base, 0) != 0) return std::nullopt;
        std::string path = request.url.substr(base.size());
        seen.push_back(request.method + " " + path);
        bodies.emplace_back(request.body.begin(), request.body.end());
        if (down) return engine::ScriptedHttpTransport::failure();
        if (!forced.empty()) {
            Reply reply = forced.front();
            forced.erase(forced.begin());
            return reply;
        }
        std::string token = Header(request, "Authorization");
        if (token.rfind("Bearer ", 0) == 0) token = token.substr(7);
        // An unknown or missing token is not refused yet: player is then end(), which the routes
        // before the 401 check accept.
        auto player = players.find(token);
        if (request.method == "POST" && path == "/v1/players") {
            // The number comes from the count of tokens, not of players: after p1, p2 and one
            // claimed code there are three tokens, and the next player is p4.
            std::string id = "p" + std::to_string(players.size() + 1);
            std::string made = "token-of-" + id + "-0123456789";
            players[made] = id;
            names[id] = "Brave Otter " + std::to_string(players.size());
            ::Json::Value answer;
            answer["player"] = id;
            answer["token"] = made;
            answer["name"] = names[id];
            answer["variant"] = 0;
            return Json(201, answer);
        }
        if (request.method == "POST" && path == "/v1/players/claim") {
            std::optional<::Json::Value> body = OnlineJson::ReadObject(request.body);
            std::optional<std::string> code = body ? OnlineJson::Text(*body, "code") : std::nullopt;
            auto found = code ? codes.find(*code) : codes.end();
            if (found == codes.end()) return Json(404, Error("no_such_code"));
            // The token that the joining device had before stays in players; the claim adds a
            // second way to reach the player of the code.
            std::string made = "token-of-" + found->second + "-second-device";
            players[made] = found->second;
            ::Json::Value answer;
            answer["player"] = found->second;
            answer["token"] = made;
            answer["name"] = names[found->second];
            // A code works once. It is erased last because found is still read for the answer
            // above.
            codes.erase(found);
            return Json(200, answer);
        }
        const std::string boards = "/v1/boards/";
        if (request.method == "GET" && path.rfind(boards, 0) == 0) {
            // Without a query, find gives npos and the length stays far larger than the text, so
            // substr takes all that is left.
            std::string board = path.substr(boards.size(), path.find('?') - boards.size());
            // Drops the six characters of "daily-", so "daily-2026-12-26" becomes the day that the
            // keys of best end in. A board name must have at least six characters, or substr
            // throws.
            std::string day = board.substr(6);
            std::vector<std::pair<int64_t, std::string>> times;
            for (const auto& [key, ms] : best)
                if (key.substr(key.find('/') + 1) == day)
                    times.emplace_back(ms, key.substr(0, key.find('/')));
            // Pairs sort by time first and by player id on a tie, so ranks do not depend on the
            // order of the results. All rows are sent back, whatever limit the query may name.
            std::sort(times.begin(), times.end());
            ::Json::Value answer;
            answer["board"] = board;
            answer["total"] = static_cast<int>(times.size());
            answer["rows"] = ::Json::Value(::Json::arrayValue);
            for (size_t i = 0; i < times.size(); ++i) {
                ::Json::Value row;
                row["rank"] = static_cast<int>(i + 1);
                row["name"] = names[times[i].second];
                row["score"] = ::Json::Int64(times[i].first);
                answer["rows"].append(row);
                if (player != players.end() && times[i].second == player->second) answer["me"] = row;
            }
            return Json(200, answer);
        }
        if (request.method == "POST" && path == "/v1/events") {
            std::optional<::Json::Value> body = OnlineJson::ReadObject(request.body);
            // A missing "events" reads as null, which is not an array, so it gets the same 400 as
            // a body that is no object.
            if (!body || !(*body)["events"].isArray()) return Json(400, Error("bad_body"));
            ::Json::Value answer;
            answer["stored"] = (*body)["events"].size();
            return Json(200, answer);
        }
        // From here on player can be dereferenced; a route that needs to know who is asking must
        // stay below this line.
        if (player == players.end()) return Json(401, Error("unauthorized"));
        const std::string& id = player->second;
        if (request.method == "GET" && path == "/v1/me") {
            ::Json::Value answer;
            answer["player"] = id;
            answer["name"] = names[id];
            return Json(200, answer);
        }
        const std::string saves = "/v1/me/saves/";
        if (path.rfind(saves, 0) == 0) {
            std::string key = id + "/" + path.substr(saves.size());
            auto slot = slots.find(key);
            if (request.method == "GET") {
                if (slot == slots.end()) return Json(404, Error("not_found"));
                return SlotAnswer(200, slot->second);
            }
            std::string body(request.body.begin(), request.body.end());
            std::string match = Header(request, "If-Match");
            std::string none = Header(request, "If-None-Match");
            // A write has to say what it expects: a version in If-Match, or "*" in If-None-Match
            // for a slot that must not exist yet.
            if (match.empty() && none != "*") return Json(428, Error("precondition_required"));
            // With version "1" stored, a write with If-Match "1" fits and makes "2"; another
            // device still holding "1" then gets 412 together with the body and version of "2".
            bool fits = slot == slots.end() ? none == "*" : match == slot->second.version;
            if (!fits) {
                // The same bytes again count as success, so a client that lost the answer to its
                // write can repeat it and still learn the version.
                if (slot != slots.end() && slot->second.body == body) return SlotAnswer(200, slot->second);
                if (slot == slots.end()) return Json(412, Error("no_such_version"));
                return SlotAnswer(412, slot->second);
            }
            std::string version = "\"" + std::to_string(++versions) + "\"";
            std::string play = Header(request, "X-Play-Time");
            slots[key] = Slot{version, body, play.empty() ? "0" : play};
            return SlotAnswer(200, slots[key]);
        }
        const std::string daily = "/v1/daily/";
        if (request.method == "POST" && path.rfind(daily, 0) == 0) {
            // Takes the ten characters of the day and leaves the "/result" behind them unchecked.
            std::string day = path.substr(daily.size(), 10);
            std::optional<::Json::Value> body = OnlineJson::ReadObject(request.body);
            std::optional<int64_t> time = body ? OnlineJson::Integer(*body, "time_ms") : std::nullopt;
            if (!time || !(*body)["moves"].isArray()) return Json(400, Error("bad_body"));
            // A new entry starts at 0, which stands for no time yet. After 61234, a time of 50000
            // replaces it and one of 70000 leaves it. The moves are only checked to be an array,
            // not replayed.
            int64_t& kept = best[id + "/" + day];
            if (kept == 0 || *time < kept) kept = *time;
            ::Json::Value answer;
            answer["accepted"] = true;
            answer["best_ms"] = ::Json::Int64(kept);
            answer["rank"] = 1;
            answer["of"] = 1;
            answer["streak"] = 1;
            return Json(200, answer);
        }
        if (path == "/v1/me/achievements") {
            ::Json::Value& mine = achievements[id];
            if (request.method == "POST") {
                std::optional<::Json::Value> body = OnlineJson::ReadObject(request.body);
                if (!body || !(*body)["achievements"].isArray()) return Json(400, Error("bad_body"));
                // Progress only grows: unlocked stays true once set, and steps keep the larger
                // value, so 3 followed by 2 stays 3.
                for (const ::Json::Value& one : (*body)["achievements"]) {
                    ::Json::Value& kept = mine[one["id"].asString()];
                    kept["unlocked"] = kept["unlocked"].asBool() || one["unlocked"].asBool();
                    kept["steps"] = ::Json::Int64(std::max(kept["steps"].asInt64(), one["steps"].asInt64()));
                }
            }
            ::Json::Value answer;
            answer["achievements"] = ::Json::Value(::Json::arrayValue);
            // JsonCpp gives member names in sorted order, so the list follows the ids and not the
            // order of the unlocks. POST and GET both answer with the whole list.
            for (const std::string& name : mine.getMemberNames()) {
                ::Json::Value one;
                one["id"] = name;
                one["steps"] = mine[name]["steps"];
                one["unlocked"] = mine[name]["unlocked"];
                answer["achievements"].append(one);
            }
            return Json(200, answer);
        }
        if (request.method == "POST" && path == "/v1/me/link") {
            // Eight characters while fewer than ten codes are open; the first one is "K7Q2M9X0".
            std::string code = "K7Q2M9X" + std::to_string(codes.size());
            codes[code] = id;
            ::Json::Value answer;
            answer["code"] = code;
            return Json(201, answer);
        }
        if (request.method == "POST" && path == "/v1/me/name") {
            names[id] = "Calm Heron " + std::to_string(++versions);
            ::Json::Value answer;
            answer["name"] = names[id];
            return Json(200, answer);
        }
        return Json(404, Error("no_route"));
    }

    // Borrows the lookup of HttpResult by copying the headers into one. Answer relies on an absent
    // header coming back empty.
    static std::string Header(const engine::HttpRequest& request, const std::string& name) {
        engine::HttpResult result;
        result.headers = request.headers;
        return result.header(name);
    }

  private:
    static ::Json::Value Error(const char* code) {
        ::Json::Value error;
        error["error"] = code;
        error["message"] = code;
        return error;
    }
    // Also used for 412, so a client whose write was refused gets the stored copy without a second
    // request.
    static Reply SlotAnswer(int code, const Slot& slot) {
        return Text(code, slot.body, {"ETag: " + slot.version, "X-Play-Time: " + slot.playSeconds});
    }
    static Reply Text(int code, const std::string& body, std::vector<std::string> headers) {
        Reply reply = engine::ScriptedHttpTransport::text(code, body);
        reply.headers = std::move(headers);
        return reply;
    }
};

// A test with the fake server behind the engine's HTTP client from start to end.
class FakeServerTest : public ::testing::Test {
  protected:
    // The queue is drained before the handler is set, so work left by an earlier test does not run
    // against this server.
    void SetUp() override {
        engine::HttpClient::reset();
        engine::MainThreadQueue::getInstance().drain();
        transport->setHandler([this](const engine::HttpRequest& request) { return server.Answer(request); });
        engine::HttpClient::getInstance()->setTransport(transport);
    }
    // Runs while server and transport still exist, because the handler reaches the server through
    // this.
    void TearDown() override {
        engine::HttpClient::reset();
        engine::MainThreadQueue::getInstance().drain();
    }

    FakeGameServer server;
    std::shared_ptr<engine::ScriptedHttpTransport> transport =
        std::make_shared<engine::ScriptedHttpTransport>();
};

} // namespace online_test
