#include "tools/assets/app/Commands.h"
#include "tools/assets/app/Options.h"

namespace assets {

int RunMockups(int, char**) { return Fail("mockups: not written yet"); }

} // namespace assets
