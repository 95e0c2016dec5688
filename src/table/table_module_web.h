// What the page's module and the npm package's module share: the buffer through which their
// scripts hand in text, and the table of both (table_module_web.cpp).
#pragma once

#include <string>

namespace zvalue::module {

// The bytes the script wrote before its call (zv_input).
std::string& input();

}  // namespace zvalue::module
