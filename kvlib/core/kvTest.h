#pragma once

// Development switches. TestMode is off unless a development build or a test turns it on: the
// localisation service then skips font files, the save files get a "debug_" prefix.
struct kvTest {
    static inline bool TestMode = false;
};
