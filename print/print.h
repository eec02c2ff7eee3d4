// The print program's modules, in the order a job meets them.
#pragma once
#include "print/state.h"
#include "print/messages.h"
#include "print/pconfig.h"
#include "print/output.h"
#include "print/pak.h"
#include "print/replace.h"
#include "print/printdata.h"
#include "print/devel.h"
