#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A write for the game server that has not been answered yet.
struct OnlineRecord {
    uint64_t id = 0;    // given by the queue, rising
    std::string kind;   // "daily", "achievements", "save", "events"
    std::string method; // "POST", "PUT"
    std::string path;   // "/v1/daily/2026-12-26/result"
    std::string body;   // JSON text, or the bytes in base64 when `binary`
    // Records with the same non-empty key are one: the caller merges a new one into the waiting one.
    std::string key;
    std::vector<std::string> headers; // "Name: value", sent with it
    bool binary = false;

    bool operator==(const OnlineRecord&) const = default;
};

// The records waiting for the server, oldest first, and the slot versions last seen, kept in one
// file of the save directory. Every change is on the disk before the call returns, written as the
// saves are: the new copy complete and flushed under its own name, then renamed into place, the
// one before kept as the previous copy. A kill at any point leaves a complete copy to read back.
class OnlineQueue {
  public:
    // Offline play must not fill the disk: past this, the oldest analytics batches go first.
    static constexpr size_t MAX_EVENT_RECORDS = 50;
    static constexpr int64_t MAX_FILE_SIZE = int64_t{16} << 20;

    // `path`: the queue file's full path ("<save dir>/online/queue.json").
    explicit OnlineQueue(std::string path);

    // Reads the file back (the current copy, else the new one, else the previous one); an absent
    // or unreadable file leaves the queue empty. False when a copy existed and none could be read.
    bool Load();

    // The record gets its id and goes last; false when it could not be written (it is then not
    // kept, so the caller knows it is not safe yet).
    bool Add(OnlineRecord record);
    // Gives a waiting record a new body (a merge); false when none has that id or the write failed.
    bool Update(uint64_t id, const std::string& body);
    // The waiting record of that id takes the new one's content, in its place.
    bool Replace(const OnlineRecord& record);
    bool Remove(uint64_t id);

    const OnlineRecord* Front() const;
    const OnlineRecord* FindKey(const std::string& key) const;
    const std::vector<OnlineRecord>& Records() const { return _records; }
    size_t Count() const { return _records.size(); }

    // The version ("ETag") of a cloud slot this device last wrote or read; empty when unknown.
    std::string Version(const std::string& slot) const;
    bool SetVersion(const std::string& slot, const std::string& version);
    bool ClearVersions();

    // The file's text for the state given (also what fuzzing feeds back to the reader).
    static std::string Serialize(const std::vector<OnlineRecord>& records, uint64_t nextId,
                                 const std::map<std::string, std::string>& versions);
    static bool Parse(const std::string& text, std::vector<OnlineRecord>& records, uint64_t& nextId,
                      std::map<std::string, std::string>& versions);

  private:
    bool _Write();

    std::string _path;
    std::vector<OnlineRecord> _records;
    std::map<std::string, std::string> _versions;
    uint64_t _nextId = 1;
};
