#pragma once

#include <string>

// Renames a file that does not read back to "<path><suffix>" (with "-1", "-2" ... when that
// exists), so that whatever it held survives for a person to look at. The new path, or empty
// when it could not be moved.
std::string KeepFileAside(const std::string& path, const std::string& suffix);
