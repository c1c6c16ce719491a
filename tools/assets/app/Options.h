/*
 * Declares the argument parser shared by the commands, and the error reporter whose result they
 * return as exit code.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assets {

// "--key value" options followed by plain arguments.
struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> args;

    bool Parse(int argc, char** argv, std::string* error);
    std::string Get(const std::string& key, const std::string& fallback = "") const;
    // True even when the given value is empty.
    bool Has(const std::string& key) const { return values.count(key) != 0; }
};

int Fail(const std::string& message);

} // namespace assets
