// Whether the programs under test are the Windows ones, run through wine (ZVALUE_WINE=1, as
// tools/windows-check runs them): what wine cannot do, and what Windows does otherwise, is
// skipped there with its reason.
#pragma once

#include <cstdlib>
#include <string_view>

namespace zvalue {

inline bool underWine() {
  const char* value = std::getenv("ZVALUE_WINE");
  return value != nullptr && std::string_view(value) == "1";
}

// The reasons of those skips that several tests share, each said once.
inline constexpr const char* kTerminalKeysUnderWine =
    "which bytes from a terminal make which key is wine's on Windows, where keys come as key "
    "events; those are WindowsKeys.* in the unit tests";
inline constexpr const char* kNoBreakKeyUnderWine =
    "wine cannot produce Ctrl-Break, the break key of Windows; the control handler's decision is "
    "WindowsControlEvents.* in the unit tests";
inline constexpr const char* kNoHangUpUnderWine =
    "a hang-up of the terminal does not end a program under wine; the close of the console "
    "window is WindowsControlEvents.* in the unit tests";
inline constexpr const char* kNoSignalsUnderWine =
    "Unix signals and job control, which a Windows program does not get; its console control "
    "events are WindowsControlEvents.* in the unit tests";
inline constexpr const char* kNoResizeUnderWine =
    "wine reports no resize; the take back at the width the console has then is "
    "WindowsTakeBack.* in the unit tests";
inline constexpr const char* kTakeBackInTwoStepsUnderWine =
    "wine shows a take back across a row boundary in two steps, the cursor and then the blanked "
    "cell, so the screen is seen half drawn";
inline constexpr const char* kEchoBetweenReadsUnderWine =
    "wine leaves the terminal's echo on between two reads of the console, so keys typed ahead "
    "show twice";

}  // namespace zvalue
