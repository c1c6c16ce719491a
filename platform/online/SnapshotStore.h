#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One cloud save slot of the desktop account.
struct StoredSnapshot {
    std::vector<uint8_t> bytes;
    std::string description;
    int64_t playedTimeMs = 0;
    int64_t progressValue = 0;
    int64_t lastModifiedMs = 0;
};

// Where the desktop account keeps its slots. Safe from any thread.
class SnapshotStore {
  public:
    // Slot names are letters, digits, '_' and '-' (they become file names): others are refused.
    static bool IsValidName(const std::string& name);

    // DAMAGED: something is stored under the name but does not read back as a slot; the store
    // has kept it aside, so the next lookup finds the slot missing.
    enum class Found { YES, MISSING, DAMAGED };

    virtual ~SnapshotStore() = default;
    virtual Found Lookup(const std::string& name, StoredSnapshot& out) const = 0;
    virtual bool Put(const std::string& name, const StoredSnapshot& snapshot) = 0;
    bool Find(const std::string& name, StoredSnapshot& out) const { return Lookup(name, out) == Found::YES; }
};

class MemorySnapshotStore : public SnapshotStore {
  public:
    Found Lookup(const std::string& name, StoredSnapshot& out) const override;
    bool Put(const std::string& name, const StoredSnapshot& snapshot) override;

  private:
    mutable std::mutex _mutex;
    std::map<std::string, StoredSnapshot> _slots;
};

// One file "<name>.snapshot" per slot in a directory: a one-line JSON header (played time,
// description, progress value, modification time, byte count) and then the bytes, so a slot can
// be copied between machines by hand. A file that does not read back as a slot is renamed to
// "<name>.snapshot.damaged" (a number added when that exists) and reported DAMAGED: it may hold
// the only copy of a player's progress, so it is never written over.
class FileSnapshotStore : public SnapshotStore {
  public:
    static constexpr const char* EXTENSION = ".snapshot";
    // An absolute directory; created when missing.
    explicit FileSnapshotStore(std::string directory);

    Found Lookup(const std::string& name, StoredSnapshot& out) const override;
    bool Put(const std::string& name, const StoredSnapshot& snapshot) override;

    std::string PathOf(const std::string& name) const;
    static std::vector<uint8_t> Encode(const StoredSnapshot& snapshot);
    static bool Decode(const std::vector<uint8_t>& file, StoredSnapshot& out);

    static constexpr const char* DAMAGED_SUFFIX = ".damaged";

  private:
    mutable std::mutex _mutex;
    std::string _directory;
};
