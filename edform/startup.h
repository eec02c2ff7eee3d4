/*
 * Gives main the session's entry point, which does not return.
 */
#pragma once

namespace edform {
int run(int argc, char** argv);
}
