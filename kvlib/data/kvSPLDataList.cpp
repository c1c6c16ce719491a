/*
 * Keeps loaded animations in one static map shared by the whole program. Load gathers the track
 * files that exist for a prefix into one entry, which Get then finds by the short name rather than
 * by the full prefix.
 */
#include "kvlib/data/kvSPLDataList.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

std::string kvSPLDataList::NameOf(const std::string& prefix) {
    size_t slash = prefix.rfind('/');
    // "anim/hero/walk" gives "walk", so prefixes that differ only in their folder share one entry.
    return slash == std::string::npos ? prefix : prefix.substr(slash + 1);
}

void kvSPLDataList::Load(const std::string& prefix) {
    std::string name = NameOf(prefix);
    auto found = _list.find(name);
    if (found != _list.end()) engine::log("SPLData %s already added", prefix.c_str());
    // A reload refills the same map entry, so pointers handed out by Get keep their address but
    // see the new keys.
    kvSPLData& data = _list[name];
    data.Reset();

    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Most animations have only some of the tracks: a missing file is no error here.
    bool notify = files->isNotifyMissingFile();
    files->setNotifyMissingFile(false);
    for (int track = 0; track < kvSPLData::TRACK_COUNT; ++track) {
        std::string path = prefix + kvSPLData::TrackSuffix(track) + ".spl";
        if (files->isFileExist(path)) data.LoadTrack(track, path);
    }
    files->setNotifyMissingFile(notify);

    if (data.GetLength() <= 0) engine::log("no data in spl %s ?", prefix.c_str());
}

kvSPLData* kvSPLDataList::Get(const std::string& name) {
    auto found = _list.find(name);
    if (found == _list.end()) {
        engine::log("could not find spl (%s)", name.c_str());
        return nullptr;
    }
    return &found->second;
}

// Erasing destroys the entry, so no pointer from Get may be used afterwards.
void kvSPLDataList::Remove(const std::string& name) { _list.erase(name); }

void kvSPLDataList::Clear() { _list.clear(); }
