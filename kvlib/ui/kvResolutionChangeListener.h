#pragma once

#include <cstdint>
#include <vector>

// Told when the screen size or orientation changes. Constructing one registers it with the UI
// service's list; destroying it removes it, so node lifetimes alone keep the list right.
class kvResolutionChangeListener {
  public:
    kvResolutionChangeListener();
    kvResolutionChangeListener(const kvResolutionChangeListener&);
    kvResolutionChangeListener& operator=(const kvResolutionChangeListener&) { return *this; }
    virtual ~kvResolutionChangeListener();

    virtual void OnResolutionChange() = 0;
    // Higher priorities hear about a change first (popups 1, everything else 0).
    virtual int GetRCLPriority() const { return 0; }

    // Calls every registered listener, highest priority first and, among equals, the most
    // recently registered first. Listeners removed during the walk are skipped; listeners added
    // during it hear the next change.
    static void NotifyAll();
    // The registered listeners in notification order.
    static std::vector<kvResolutionChangeListener*> GetListeners();

  private:
    void _Register();

    // Tells apart a listener from a later one built at the same address.
    uint64_t _registration = 0;
};
