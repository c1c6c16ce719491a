#pragma once

#include "tests/server/store/StoreEngines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The typed store suites' fixture: a fresh database of the engine and a session on it.
template <typename Engine> class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        QUARN_PREPARE_ENGINE(engine);
        store = engine.Session();
    }

    // A player with a token hash derived from its id.
    void Player(const std::string& id, const std::string& name = "") {
        StorePlayer player;
        player.id = id;
        player.name = name.empty() ? "Name " + id : name;
        player.variant = 2;
        player.createdMs = 1000;
        player.seenMs = 1000;
        ASSERT_TRUE(store->CreatePlayer(player, "hash-" + id));
    }
    StoreSave Save(const std::string& bytes, int64_t playTime = 10) {
        StoreSave save;
        save.bytes = bytes;
        // The store compares the digest it is given; the bytes in hex stand in for it.
        for (unsigned char c : bytes)
            save.sha256 += "0123456789abcdef"[c >> 4], save.sha256 += "0123456789abcdef"[c & 15];
        save.playTime = playTime;
        save.description = "d";
        return save;
    }

    Engine engine;
    std::unique_ptr<Store> store;
};

using StoreEngines = ::testing::Types<SqliteEngine, PgEngine>;
struct StoreEngineNames {
    template <typename T> static std::string GetName(int) { return T::NAME; }
};
