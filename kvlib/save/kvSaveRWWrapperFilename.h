#pragma once

#include "kvlib/data/kvFileFormat.h"
#include "kvlib/save/kvSaveRWWrapper.h"

#include <cstdint>
#include <string>

// Three rotating save files in the writable directory: the current one, the new one (written
// first, then renamed over the current one) and the previous one (the current one before the
// last save). Loading tries current, then new, then previous. A current file that the saver's
// block check rejects is not rotated into the previous copy's place: it is kept aside as the
// "damaged" file, so a good previous copy survives.
class kvSaveRWWrapperFilename : public kvSaveRWWrapper {
  public:
    enum EFileName : int32_t { FILE_CURRENT = 0, FILE_NEW = 1, FILE_PREVIOUS = 2, FILE_EXHAUSTED = 3 };

    // name: the files' base name; null means the game's short name, or "save" without one.
    kvSaveRWWrapperFilename(const char* name, kvFileFormat format);

    void Init() override;
    bool Save(const std::vector<uint8_t>& bytes) override;
    bool Load(std::vector<uint8_t>& bytes) override;
    bool CanTryAgain() override;

    virtual std::string _ComputeFileName(EFileName file);
    static const char* _Enum2String(EFileName file);
    void _NextCurrent();

    // The file a damaged current copy is kept aside in (never read back).
    std::string DamagedFileName();
    // Removes temporary files that a write stopped by a kill left beside the three files.
    void RemoveLeftovers();
    // Largest file read as a save; a save is a couple of kilobytes.
    static constexpr int64_t MAX_FILE_SIZE = int64_t{1} << 20;

    // Development aid: deletes every one of the three files that exists.
    void TEST_DeleteAll();

    const std::string& GetName() const { return _name; }
    EFileName GetCurrent() const { return _current; }

  private:
    std::string _name;
    bool _canTryAgain = false;
    bool _canLoad = true;
    EFileName _current = FILE_CURRENT;
    kvFileFormat _format;
};
