-- The embedded store's schema, one section per version. A section runs once, in one transaction,
-- and is never edited after release: changes go into a new section. postgresql.sql holds the same
-- versions for PostgreSQL.

-- version 1
CREATE TABLE players (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    variant INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL,
    seen_ms INTEGER NOT NULL
);
CREATE TABLE devices (
    token_hash TEXT PRIMARY KEY,
    player TEXT NOT NULL,
    kind TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX devices_player ON devices (player);
CREATE TABLE link_codes (
    code_hash TEXT PRIMARY KEY,
    player TEXT NOT NULL,
    expires_ms INTEGER NOT NULL
);
CREATE INDEX link_codes_player ON link_codes (player);
CREATE TABLE saves (
    player TEXT NOT NULL,
    slot TEXT NOT NULL,
    version INTEGER NOT NULL,
    play_time INTEGER NOT NULL,
    progress INTEGER NOT NULL,
    description TEXT NOT NULL,
    modified_ms INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    bytes BLOB NOT NULL,
    PRIMARY KEY (player, slot)
);
CREATE TABLE save_history (
    player TEXT NOT NULL,
    slot TEXT NOT NULL,
    version INTEGER NOT NULL,
    play_time INTEGER NOT NULL,
    progress INTEGER NOT NULL,
    description TEXT NOT NULL,
    modified_ms INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    bytes BLOB NOT NULL,
    PRIMARY KEY (player, slot, version)
);
CREATE TABLE daily_results (
    day INTEGER NOT NULL,
    player TEXT NOT NULL,
    best_ms INTEGER NOT NULL,
    moves TEXT NOT NULL,
    submitted_ms INTEGER NOT NULL,
    PRIMARY KEY (day, player)
);
CREATE INDEX daily_results_rank ON daily_results (day, best_ms, player);
CREATE INDEX daily_results_player ON daily_results (player, day);
CREATE TABLE streaks (
    player TEXT PRIMARY KEY,
    current_run INTEGER NOT NULL,
    best_run INTEGER NOT NULL,
    last_day INTEGER NOT NULL
);
CREATE INDEX streaks_rank ON streaks (best_run, player);
CREATE TABLE achievements (
    player TEXT NOT NULL,
    id TEXT NOT NULL,
    steps INTEGER NOT NULL,
    unlocked_ms INTEGER NOT NULL,
    PRIMARY KEY (player, id)
);
CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
    received_ms INTEGER NOT NULL,
    client_ms INTEGER NOT NULL,
    player TEXT NOT NULL,
    session TEXT NOT NULL,
    build TEXT NOT NULL,
    name TEXT NOT NULL,
    params TEXT NOT NULL,
    user_properties TEXT NOT NULL
);
CREATE INDEX events_name ON events (name, received_ms);
CREATE INDEX events_player ON events (player);

-- version 2
-- A day's board counts its players by whole second of their best time, so a rank adds up a few
-- thousand buckets and counts the results of one second, instead of counting every faster result.
CREATE TABLE daily_buckets (
    day INTEGER NOT NULL,
    bucket INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (day, bucket)
);
INSERT INTO daily_buckets (day, bucket, players)
    SELECT day, best_ms / 1000, count(*) FROM daily_results GROUP BY day, best_ms / 1000;

-- version 3
-- A client's key for its request to make a player: a retry after a lost answer finds the player
-- the first try made instead of making a second one.
CREATE TABLE creation_keys (
    key_hash TEXT PRIMARY KEY,
    player TEXT NOT NULL,
    created_ms INTEGER NOT NULL
);
CREATE INDEX creation_keys_player ON creation_keys (player);

-- version 4
-- A day's board also counts its players by minute of their best time, so a total or a rank adds
-- up a minute a row and then the seconds of one minute; the streak board counts its players by
-- best streak, so a rank or its total adds up a few rows per streak length instead of counting
-- every player with a longer streak. Each session counts in its own shard of a length's rows, so
-- new streaks, which all start at 1, do not queue for one row.
CREATE TABLE daily_minutes (
    day INTEGER NOT NULL,
    minute INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (day, minute)
);
INSERT INTO daily_minutes (day, minute, players)
    SELECT day, bucket / 60, sum(players) FROM daily_buckets GROUP BY day, bucket / 60;
CREATE TABLE streak_counts (
    best_run INTEGER NOT NULL,
    shard INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (best_run, shard)
);
INSERT INTO streak_counts (best_run, shard, players)
    SELECT best_run, 0, count(*) FROM streaks GROUP BY best_run;
