// The dialogue of zvalue, from the cleared screen to the key after the result, for every console
// back end: the program's entry point runs it, and so does the web page.
#pragma once

namespace zvalue {

// One run on the console; ends it through console::finish with the run's exit status.
[[noreturn]] void runDialogue();

}  // namespace zvalue
