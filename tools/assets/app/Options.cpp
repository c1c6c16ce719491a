/*
 * Splits a command's arguments into named values and plain ones, and reports failures. Parse runs
 * first and adds to what the object already holds; Get then only reads.
 */
#include "tools/assets/app/Options.h"

#include <cstdio>

namespace assets {

bool Options::Parse(int argc, char** argv, std::string* error) {
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            // The next argument is taken as the value even if it starts with dashes. A repeated
            // key keeps its last value.
            values[a.substr(2)] = argv[++i];
        } else {
            args.push_back(a);
        }
    }
    return true;
}

std::string Options::Get(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "quarn-assets: %s\n", message.c_str());
    return 1;
}

} // namespace assets
