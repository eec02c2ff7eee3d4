// The toolkit's small utilities, one job a header: paths, the scratch arena
// and allocation, drives and file attributes.
#pragma once
#include "toolkit/arena.h"
#include "toolkit/disk.h"
#include "toolkit/paths.h"
