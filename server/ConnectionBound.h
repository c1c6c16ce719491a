#pragma once

#include <cstddef>

// As many connections as the descriptor limit allows, raising its soft value when it can; a few
// descriptors stay for the listener, the files and the standard streams.
size_t ConnectionBound(size_t wanted);
