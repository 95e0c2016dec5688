// What the messages of every platform share: the text in the output charset, the arguments put
// in, the error texts and the language that the variables choose.
#include "messages/messages.h"

#include <cerrno>
#include <cstring>

#include "messages/catalog.h"

namespace zvalue {
namespace {

// The error texts of the file operations, as glibc writes them in English, for the catalog: the
// C library's own translations would come in the charset of its locale, which the programs
// leave as C.
struct ErrorMessage {
  int error;
  std::string_view text;
};
constexpr ErrorMessage kErrorMessages[] = {
    {EPERM, translatable("Operation not permitted")},
    {ENOENT, translatable("No such file or directory")},
    {EIO, translatable("Input/output error")},
    {ENXIO, translatable("No such device or address")},
    {EBADF, translatable("Bad file descriptor")},
    {EAGAIN, translatable("Resource temporarily unavailable")},
    {ENOMEM, translatable("Cannot allocate memory")},
    {EACCES, translatable("Permission denied")},
    {ENODEV, translatable("No such device")},
    {ENOTDIR, translatable("Not a directory")},
    {EISDIR, translatable("Is a directory")},
    {EINVAL, translatable("Invalid argument")},
    {ENFILE, translatable("Too many open files in system")},
    {EMFILE, translatable("Too many open files")},
    {EFBIG, translatable("File too large")},
    {ENOSPC, translatable("No space left on device")},
    {EROFS, translatable("Read-only file system")},
    {EPIPE, translatable("Broken pipe")},
    {ENAMETOOLONG, translatable("File name too long")},
    {ELOOP, translatable("Too many levels of symbolic links")},
#ifdef EDQUOT
    {EDQUOT, translatable("Disk quota exceeded")},
#endif
};

// The charset the messages go out in; UTF-8 until startMessages names the locale's. Set once
// at the start, as gettext's own choice of the language is.
Charset outputCharset;

}  // namespace

void setMessagesCharset(const Charset& charset) {
  outputCharset = charset;
}

std::string translated(std::string_view text) {
  const std::optional<std::string_view> found = catalogText(text);
  if (!found) return std::string(text);
  return textInCharset(outputCharset, *found);
}

std::string withArguments(std::string_view text,
                          std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(text.size() + 64);
  const std::string_view* next = arguments.begin();
  for (;;) {
    const std::size_t at = text.find("%s");
    if (at == std::string_view::npos || next == arguments.end()) break;
    out += text.substr(0, at);
    out += *next++;
    text.remove_prefix(at + 2);
  }
  out += text;
  return out;
}

std::string errorText(int error) {
  for (const ErrorMessage& known : kErrorMessages) {
    if (known.error != error) continue;
    if (catalogText(known.text)) return translated(known.text);
    break;
  }
  return englishErrorText(error);
}

std::optional<std::string_view> languageOfVariables(
    const std::function<const char*(const char*)>& value,
    const std::function<bool(std::string_view)>& hasCatalog) {
  const auto languageOf = [](std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
  };
  std::string_view locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = value(variable);
    if (v != nullptr && *v != '\0') {
      locale = v;
      break;
    }
  }
  if (locale.empty()) return std::nullopt;
  if (locale == "C" || locale == "POSIX") return std::string_view();
  const char* list = value("LANGUAGE");
  if (list != nullptr && *list != '\0') {
    // The list alone counts then, the locale's own language no more.
    for (std::string_view entries = list; !entries.empty();) {
      const std::size_t colon = entries.find(':');
      const std::string_view language = languageOf(entries.substr(0, colon));
      if (hasCatalog(language)) return language;
      if (colon == std::string_view::npos) break;
      entries.remove_prefix(colon + 1);
    }
    return std::string_view();
  }
  const std::string_view language = languageOf(locale);
  return hasCatalog(language) ? language : std::string_view();
}

}  // namespace zvalue
