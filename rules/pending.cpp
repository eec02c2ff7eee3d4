#include "rules/pending.h"

namespace rules {

}  // namespace rules
