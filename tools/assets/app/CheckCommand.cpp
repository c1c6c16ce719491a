/*
 * Compares a data folder with its manifest through CheckData, prints each problem to stderr and
 * turns the result into the exit code. The stamp is touched last, after a run without problems.
 */
#include "tools/assets/app/Commands.h"
#include "tools/assets/app/Options.h"
#include "tools/assets/lib/DataCheck.h"

#include <cstdio>

namespace assets {

int RunCheck(int argc, char** argv) {
    Options o;
    std::string error;
    if (!o.Parse(argc, argv, &error) || o.args.size() != 2)
        return Fail(error.empty() ? "check needs a manifest and a data folder" : error);
    // Options keep one value per key, so the set holds at most one name.
    const std::vector<std::string> problems = CheckData(
        o.args[0], o.args[1],
        o.Has("allow-missing") ? std::set<std::string>{o.Get("allow-missing")} : std::set<std::string>{});
    for (const std::string& p : problems)
        std::fprintf(stderr, "data check: %s\n", p.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "data check: %zu problem(s); the data does not match %s\n", problems.size(),
                     o.args[0].c_str());
        return 1;
    }
    // Opening for writing creates the stamp or empties an existing one; its content carries
    // nothing.
    if (o.Has("stamp")) {
        if (FILE* f = std::fopen(o.Get("stamp").c_str(), "w")) std::fclose(f);
    }
    return 0;
}

} // namespace assets
