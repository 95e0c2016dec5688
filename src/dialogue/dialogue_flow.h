// The dialogue of zvalue, from the cleared screen to the key after the result, on any console:
// the program's, the web page's, or a script of keys.
#pragma once

#include "console/console.h"

namespace zvalue {

// A line that holds no valid number ends the run with this status, on the row after it.
inline constexpr int kInvalidNumberStatus = 1;

// One run on the console; returns its exit status: 0, kInvalidNumberStatus, or the status of a
// run the console stopped (the break key). The caller ends the run (Console::end).
int runDialogue(console::Console& console);

}  // namespace zvalue
