#pragma once

// The hook where a consent form would be shown before ads and analytics collect anything.
class kvConsent {
  public:
    // Nothing to ask on this platform.
    static void ShowConsentIfNeeded() {}
};
