// What the messages ask of the platform's half (messages_posix.cpp, the built-in catalogs of
// embedded_catalog_windows_web.cpp): the catalog's text for a message, and the system's error
// texts in English.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "charset/charset.h"

namespace zvalue {

// The translation of the message in the catalog in force, in UTF-8; nothing without one.
std::optional<std::string_view> catalogText(std::string_view text);

// strerror's text in English, whatever the locale.
std::string englishErrorText(int error);

// The charset that translated texts go out in.
void setMessagesCharset(const Charset& charset);

}  // namespace zvalue
