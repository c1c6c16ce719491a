/*
 * Keeps a save recoverable at each step of replacing it. Save writes the new file first, moves the
 * held one out of the way, then renames the new one into place. Load walks the files in enum order
 * from _current, returning one block per call, and Init restarts that walk. CanTryAgain tells the
 * caller whether a file is left to try after the block just returned.
 */
#include "kvlib/save/kvSaveRWWrapperFilename.h"

#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <filesystem>
#include <system_error>

kvSaveRWWrapperFilename::kvSaveRWWrapperFilename(const char* name, kvFileFormat format) : _format(format) {
    if (name) {
        _name = name;
    } else {
        _name = kvGenerics::GetGameShortName();
        if (_name.empty()) {
            _name = "save";
        }
    }
}

void kvSaveRWWrapperFilename::Init() {
    _canTryAgain = false;
    _canLoad = true;
    _current = FILE_CURRENT;
}

const char* kvSaveRWWrapperFilename::_Enum2String(EFileName file) {
    switch (file) {
    case FILE_NEW:
        return "new";
    case FILE_PREVIOUS:
        return "previous";
    // The current file has no suffix: the name "save" gives "save.sav", "savenew.sav" and
    // "saveprevious.sav". FILE_EXHAUSTED would also give the current file's name, so callers stop
    // before it.
    default:
        return "";
    }
}

std::string kvSaveRWWrapperFilename::_ComputeFileName(EFileName file) {
    return engine::FileUtils::getInstance()->getWritablePath() + _name + _Enum2String(file) + ".sav";
}

void kvSaveRWWrapperFilename::_NextCurrent() {
    if (_current < FILE_EXHAUSTED) {
        // The enum values are the recovery order, so adding one moves to the next older choice;
        // reordering them changes what Load tries first.
        _current = static_cast<EFileName>(_current + 1);
    }
}

bool kvSaveRWWrapperFilename::Save(const std::vector<uint8_t>& bytes) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string current = _ComputeFileName(FILE_CURRENT);
    const std::string fresh = _ComputeFileName(FILE_NEW);
    const std::string previous = _ComputeFileName(FILE_PREVIOUS);

    // The new file appears complete and flushed, or not at all, before anything is renamed; a
    // crash at any later point leaves a complete copy in the recovery order.
    if (!kvGenerics::SaveFile(fresh, bytes, _format)) {
        return false;
    }
    if (files->isFileExist(current)) {
        std::vector<uint8_t> held;
        // Without a check the held file counts as good. With one, a file that cannot be loaded
        // within MAX_FILE_SIZE is treated as damaged, just like one the check rejects.
        bool good = !_blockCheck ||
                    (kvGenerics::LoadFile(current, held, _format, MAX_FILE_SIZE) && _blockCheck(held));
        if (good) {
            // A failure here does not stop the save; the previous copy merely stays as it was.
            if (!files->renameFile(current, previous))
                engine::log("could not keep %s as the previous save", current.c_str());
        } else {
            const std::string damaged = DamagedFileName();
            if (files->renameFile(current, damaged)) {
                engine::log("save %s is damaged: kept aside as %s, %s left as it was", current.c_str(),
                            damaged.c_str(), previous.c_str());
            } else {
                engine::log("save %s is damaged and could not be kept aside", current.c_str());
            }
        }
    }
    // Until this rename succeeds there may be no current file, and Load then finds the complete
    // block under the new name. That is also why a failure leaves the new file in place.
    if (!files->renameFile(fresh, current)) {
        engine::log("could not rename %s to %s", fresh.c_str(), current.c_str());
        return false;
    }
    files->flushFile(current);
    return true;
}

bool kvSaveRWWrapperFilename::Load(std::vector<uint8_t>& bytes) {
    if (!_canLoad) {
        engine::log("should not load!");
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    while (_current < FILE_EXHAUSTED) {
        std::string path = _ComputeFileName(_current);
        // Files absent from the recovery order are normal; look before reading so that no
        // missing-file notice is logged for them.
        if (files->isFileExist(path) && kvGenerics::LoadFile(path, bytes, _format, MAX_FILE_SIZE)) {
            EFileName read = _current;
            // After the current file _current moves to 1, after the new one to 2. The previous
            // file is the last choice, so reading it leaves the position at 2 and reports that
            // nothing older remains.
            _canTryAgain = read != FILE_PREVIOUS;
            if (read != FILE_PREVIOUS) {
                _NextCurrent();
            }
            return true;
        }
        _NextCurrent();
    }
    return false;
}

bool kvSaveRWWrapperFilename::CanTryAgain() {
    // The answer is also kept as the permission that the next Load looks at.
    _canLoad = _canTryAgain;
    return _canTryAgain;
}

std::string kvSaveRWWrapperFilename::DamagedFileName() {
    return engine::FileUtils::getInstance()->getWritablePath() + _name + "damaged.sav";
}

void kvSaveRWWrapperFilename::RemoveLeftovers() {
    // A durable write goes through "<file>.tmp-XXXXXX" beside its target.
    const std::string directory = engine::FileUtils::getInstance()->getWritablePath();
    std::vector<std::string> prefixes;
    // With the name "save" the first prefix is "save.sav.tmp-", 13 characters long, so only names
    // of exactly 19 characters match it. The length test leaves alone files that merely begin the
    // same way.
    for (EFileName file : {FILE_CURRENT, FILE_NEW, FILE_PREVIOUS})
        prefixes.push_back(_name + _Enum2String(file) + ".sav.tmp-");
    std::error_code error;
    // With the error code given, a directory that cannot be opened yields an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& prefix : prefixes) {
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
                entry.is_regular_file(error)) {
                std::error_code removed;
                if (std::filesystem::remove(entry.path(), removed))
                    engine::log("removed %s, left by an interrupted save", name.c_str());
            }
        }
    }
}

void kvSaveRWWrapperFilename::TEST_DeleteAll() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A copy kept aside as damaged is not among these and stays.
    for (EFileName file : {FILE_CURRENT, FILE_NEW, FILE_PREVIOUS}) {
        std::string path = _ComputeFileName(file);
        if (files->isFileExist(path)) {
            files->removeFile(path);
        }
    }
}
