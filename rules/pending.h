// Rules bound in the tables whose calculations land with their own modules;
// until then each keeps the cursor's proposal and changes nothing.
#pragma once
#include "rules/dispatch.h"

namespace rules {

}  // namespace rules
