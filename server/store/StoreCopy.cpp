/*
 * Copies one store into another table by table, gathering exported rows into batches that are
 * imported as they fill, so a large table is not collected here whole.
 */
#include "server/store/Store.h"

namespace {
constexpr size_t BATCH = 1000;
} // namespace

const std::vector<std::string>& Store::Tables() {
    // Counters last: a variant turn copied is one the old store will not hand out again.
    static const std::vector<std::string> TABLES = {
        "players",       "devices",       "creation_keys", "link_codes",    "saves",
        "save_history",  "daily_results", "daily_buckets", "daily_minutes", "streaks",
        "streak_counts", "achievements",  "events",        "counters"};
    return TABLES;
}

int64_t CopyStore(Store& from, Store& to) {
    int64_t copied = 0;
    for (const std::string& table : Store::Tables()) {
        std::vector<Store::Row> batch;
        from.ExportRows(table, [&](const Store::Row& row) {
            batch.push_back(row);
            if (batch.size() == BATCH) {
                to.ImportRows(table, batch);
                copied += static_cast<int64_t>(batch.size());
                batch.clear();
            }
        });
        // The rest that did not fill a batch: 2500 rows go as 1000, 1000 and 500. After an exact
        // multiple the batch is empty, and the count below adds 0.
        if (!batch.empty()) to.ImportRows(table, batch);
        copied += static_cast<int64_t>(batch.size());
    }
    return copied;
}
