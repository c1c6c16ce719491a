/*
 * Keeps a registry of listeners and notifies them by priority. Each walk goes over a sorted copy
 * and checks every entry against the live registry just before calling it, so listeners may come
 * and go during the walk.
 */
#include "kvlib/ui/kvResolutionChangeListener.h"

#include <algorithm>

namespace {
struct Entry {
    kvResolutionChangeListener* listener;
    uint64_t registration;
};

// Most recently registered first.
std::vector<Entry>& Registry() {
    // Built on first use, so a listener constructed during static initialisation finds it ready.
    static std::vector<Entry> entries;
    return entries;
}

uint64_t g_nextRegistration = 0;

bool IsRegistered(const Entry& entry) {
    const std::vector<Entry>& entries = Registry();
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
        // The number must match too: a listener built during the walk at a destroyed one's address
        // has a new number and is not called.
        return e.listener == entry.listener && e.registration == entry.registration;
    });
}

// Priorities are virtual, so they are read when notifying, once every listener is fully built.
std::vector<Entry> SortedSnapshot() {
    std::vector<Entry> snapshot = Registry();
    // The stable sort keeps the newest first among equals: C(0), B(1), A(0) becomes B, C, A.
    std::stable_sort(snapshot.begin(), snapshot.end(), [](const Entry& a, const Entry& b) {
        return a.listener->GetRCLPriority() > b.listener->GetRCLPriority();
    });
    return snapshot;
}
} // namespace

kvResolutionChangeListener::kvResolutionChangeListener() {
    _Register();
}

kvResolutionChangeListener::kvResolutionChangeListener(const kvResolutionChangeListener&) {
    _Register();
}

kvResolutionChangeListener::~kvResolutionChangeListener() {
    std::erase_if(Registry(), [this](const Entry& e) { return e.listener == this; });
}

void kvResolutionChangeListener::_Register() {
    // Numbers start at 1 and are not reused, and a copied listener gets its own.
    _registration = ++g_nextRegistration;
    std::vector<Entry>& entries = Registry();
    entries.insert(entries.begin(), {this, _registration});
}

void kvResolutionChangeListener::NotifyAll() {
    for (const Entry& entry : SortedSnapshot())
        if (IsRegistered(entry)) entry.listener->OnResolutionChange();
}

std::vector<kvResolutionChangeListener*> kvResolutionChangeListener::GetListeners() {
    std::vector<kvResolutionChangeListener*> listeners;
    for (const Entry& entry : SortedSnapshot())
        listeners.push_back(entry.listener);
    return listeners;
}
