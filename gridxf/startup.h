// The exchange program's start-up and end: the session, the report, import or
// export, and the way back to the form program.
#pragma once

namespace gridxf {
// Never returns normally after the session is attached: every way out is
// the exit routine.
int run(int argc, char** argv);

}  // namespace gridxf
