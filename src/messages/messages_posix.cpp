// The messages on a POSIX system: glibc's gettext, with the catalogs in TEXTDOMAINDIR, in the
// build folder beside the program, or installed beside it (PREFIX/share/locale for PREFIX/bin).
#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "messages/catalog.h"
#include "messages/messages.h"

#ifndef ZVALUE_LOCALEDIR
#define ZVALUE_LOCALEDIR "/usr/local/share/locale"
#endif

namespace zvalue {
namespace {

// The catalogs of the program's own tree: locale/ beside it in the build folder it was built
// in, else PREFIX/share/locale for the program PREFIX/bin/NAME, so that a build, an installed
// tree and the package find their catalogs wherever they are put.
std::string catalogsBesideProgram() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ZVALUE_LOCALEDIR;
  std::string folder(path, static_cast<std::size_t>(n));
  std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return ZVALUE_LOCALEDIR;
  folder.resize(slash);
  // A folder: /usr/bin/locale is a program.
  const std::string built = folder + "/locale";
  struct stat status;
  if (::stat(built.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return built;
  slash = folder.rfind('/');
  if (slash == std::string::npos) return ZVALUE_LOCALEDIR;
  folder.resize(slash);
  return folder + "/share/locale";
}

}  // namespace

void startMessages(const Charset& charset) {
  setMessagesCharset(charset);
  // Without the locale installed, gettext keeps to English, as every GNU tool does.
  if (::setlocale(LC_MESSAGES, "") == nullptr) return;
  const char* folder = std::getenv("TEXTDOMAINDIR");
  const std::string catalogs =
      folder != nullptr && *folder != '\0' ? std::string(folder) : catalogsBesideProgram();
  ::bindtextdomain(kTextDomain, catalogs.c_str());
  // The texts come as the catalog holds them; the charset room makes the locale's bytes.
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::optional<std::string_view> catalogText(std::string_view text) {
  const std::string key(text);
  const char* found = ::dgettext(kTextDomain, key.c_str());
  if (found == key.c_str()) return std::nullopt;
  return std::string_view(found);
}

std::string englishErrorText(int error) {
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", nullptr);
  return english != nullptr ? ::strerror_l(error, english) : std::strerror(error);
}

}  // namespace zvalue
