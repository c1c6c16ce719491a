-- PostgreSQL's schema, one section per version. A section runs once, in one transaction,
-- and is never edited after release: changes go into a new section. sqlite.sql holds the same
-- versions for the embedded store.

-- version 1
CREATE TABLE players (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    variant BIGINT NOT NULL DEFAULT 0,
    created_ms BIGINT NOT NULL,
    seen_ms BIGINT NOT NULL
);
CREATE TABLE devices (
    token_hash TEXT PRIMARY KEY,
    player TEXT NOT NULL,
    kind TEXT NOT NULL,
    created_ms BIGINT NOT NULL,
    revoked BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX devices_player ON devices (player);
CREATE TABLE link_codes (
    code_hash TEXT PRIMARY KEY,
    player TEXT NOT NULL,
    expires_ms BIGINT NOT NULL
);
CREATE INDEX link_codes_player ON link_codes (player);
CREATE TABLE saves (
    player TEXT NOT NULL,
    slot TEXT NOT NULL,
    version BIGINT NOT NULL,
    play_time BIGINT NOT NULL,
    progress BIGINT NOT NULL,
    description TEXT NOT NULL,
    modified_ms BIGINT NOT NULL,
    sha256 TEXT NOT NULL,
    bytes BYTEA NOT NULL,
    PRIMARY KEY (player, slot)
);
CREATE TABLE save_history (
    player TEXT NOT NULL,
    slot TEXT NOT NULL,
    version BIGINT NOT NULL,
    play_time BIGINT NOT NULL,
    progress BIGINT NOT NULL,
    description TEXT NOT NULL,
    modified_ms BIGINT NOT NULL,
    sha256 TEXT NOT NULL,
    bytes BYTEA NOT NULL,
    PRIMARY KEY (player, slot, version)
);
CREATE TABLE daily_results (
    day BIGINT NOT NULL,
    player TEXT NOT NULL,
    best_ms BIGINT NOT NULL,
    moves TEXT NOT NULL,
    submitted_ms BIGINT NOT NULL,
    PRIMARY KEY (day, player)
);
CREATE INDEX daily_results_rank ON daily_results (day, best_ms, player);
CREATE INDEX daily_results_player ON daily_results (player, day);
CREATE TABLE streaks (
    player TEXT PRIMARY KEY,
    current_run BIGINT NOT NULL,
    best_run BIGINT NOT NULL,
    last_day BIGINT NOT NULL
);
CREATE INDEX streaks_rank ON streaks (best_run, player);
CREATE TABLE achievements (
    player TEXT NOT NULL,
    id TEXT NOT NULL,
    steps BIGINT NOT NULL,
    unlocked_ms BIGINT NOT NULL,
    PRIMARY KEY (player, id)
);
CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    value BIGINT NOT NULL
);
CREATE TABLE events (
    id BIGSERIAL PRIMARY KEY,
    received_ms BIGINT NOT NULL,
    client_ms BIGINT NOT NULL,
    player TEXT NOT NULL,
    session TEXT NOT NULL,
    build TEXT NOT NULL,
    name TEXT NOT NULL,
    params JSONB NOT NULL,
    user_properties JSONB NOT NULL
);
CREATE INDEX events_name ON events (name, received_ms);
CREATE INDEX events_player ON events (player);

-- version 2
-- A day's board counts its players by whole second of their best time, so a rank adds up a few
-- thousand buckets and counts the results of one second, instead of counting every faster result.
CREATE TABLE daily_buckets (
    day BIGINT NOT NULL,
    bucket BIGINT NOT NULL,
    players BIGINT NOT NULL,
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
    created_ms BIGINT NOT NULL
);
CREATE INDEX creation_keys_player ON creation_keys (player);

-- version 4
-- A day's board also counts its players by minute of their best time, so a total or a rank adds
-- up a minute a row and then the seconds of one minute; the streak board counts its players by
-- best streak, so a rank or its total adds up a few rows per streak length instead of counting
-- every player with a longer streak. Each session counts in its own shard of a length's rows, so
-- new streaks, which all start at 1, do not queue for one row.
CREATE TABLE daily_minutes (
    day BIGINT NOT NULL,
    minute BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (day, minute)
);
INSERT INTO daily_minutes (day, minute, players)
    SELECT day, bucket / 60, sum(players) FROM daily_buckets GROUP BY day, bucket / 60;
CREATE TABLE streak_counts (
    best_run BIGINT NOT NULL,
    shard BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (best_run, shard)
);
INSERT INTO streak_counts (best_run, shard, players)
    SELECT best_run, 0, count(*) FROM streaks GROUP BY best_run;
