// The messages and help of both programs in the user's language: Russian from the build's
// catalog in a Russian locale, in its charset, English byte for byte in the C locale, and the
// rows and exit statuses the same in every language.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "screen/under_wine.h"
#include "table/run_table.h"

namespace zvalue::table_test {
namespace {

// LOCPATH=FOLDER for a locale that this system lacks, generated there once by localedef from
// the system's locale sources; nothing when the system has it.
std::vector<std::string> localeSetting(const std::string& name, const char* charmap) {
  if (std::setlocale(LC_ALL, name.c_str()) != nullptr) {
    std::setlocale(LC_ALL, "C");
    return {};
  }
  const std::string folder = ZVALUE_TEST_LOCALES;
  const std::string made = folder + "/" + name;
  struct stat status;
  if (stat(made.c_str(), &status) != 0) {
    // Generated beside and moved into place, so that tests running side by side never see half
    // of one.
    mkdir(folder.c_str(), 0755);
    const std::string scratch = folder + "/." + name + "." + std::to_string(getpid());
    const std::string command =
        "localedef -c -i ru_RU -f " + std::string(charmap) + " '" + scratch + "' > /dev/null 2>&1";
    (void)!std::system(command.c_str());
    if (rename(scratch.c_str(), made.c_str()) != 0)
      (void)!std::system(("rm -rf '" + scratch + "'").c_str());
  }
  return {"LOCPATH=" + folder};
}

struct Language {
  const char* name;
  std::vector<std::string> environment;
  // The charset of the messages, or nullptr for English.
  const char* charset;
};

std::vector<Language> languages() {
  const std::string catalogs = std::string("TEXTDOMAINDIR=") + ZVALUE_CATALOGS;
  std::vector<Language> all = {
      {"C", {"LANG=C", catalogs}, nullptr},
      {"C, whatever LANGUAGE says", {"LC_ALL=C", "LANGUAGE=ru", catalogs}, nullptr},
      {"LANGUAGE=ru in C.UTF-8", {"LANG=C.UTF-8", "LANGUAGE=ru", catalogs}, "UTF-8"},
      {"LANG=ru_RU.UTF-8", {"LANG=ru_RU.UTF-8", catalogs}, "UTF-8"},
      {"LC_ALL=ru_RU.KOI8-R", {"LANG=en_US.UTF-8", "LC_ALL=ru_RU.KOI8-R", catalogs}, "KOI8-R"},
  };
  for (Language& language : all) {
    const std::string_view name = language.name;
    std::vector<std::string> extra;
    if (name == "LANG=ru_RU.UTF-8") extra = localeSetting("ru_RU.UTF-8", "UTF-8");
    if (name == "LC_ALL=ru_RU.KOI8-R") extra = localeSetting("ru_RU.KOI8-R", "KOI8-R");
    language.environment.insert(language.environment.end(), extra.begin(), extra.end());
  }
  return all;
}

// Windows writes UTF-8 wherever the output is not a console, whatever the locale names.
bool skipped(const Language& language) {
  return underWine() && language.charset != nullptr &&
         std::string_view(language.charset) != "UTF-8";
}

std::string inLanguage(const Language& language, std::string_view english,
                       std::string_view russian) {
  return language.charset == nullptr ? std::string(english) : converted(language.charset, russian);
}

TEST(MessagesLanguage, TheTablesMessagesAreInTheLanguageAndCharsetOfTheLocale) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    const char* english;
    const char* russian;
    int status;
  };
  const Case cases[] = {
      {{},
       "30 10\nx y\n1\n",
       "zvalue-table: (standard input):2: betta is not a number: x y\n"
       "zvalue-table: (standard input):3: only one number: 1\n",
       "zvalue-table: (стандартный ввод):2: betta не является числом: x y\n"
       "zvalue-table: (стандартный ввод):3: только одно число: 1\n",
       1},
      {{"-", "/nonexistent/pairs"},
       "1,5 2\n",
       "zvalue-table: (standard input):1: betta has a decimal comma, which is read only in quotes "
       "or between semicolons or tabs: 1,5 2\n"
       "zvalue-table: /nonexistent/pairs: No such file or directory\n",
       "zvalue-table: (стандартный ввод):1: в betta десятичная запятая, которая читается только в "
       "кавычках или между точками с запятой или табуляциями: 1,5 2\n"
       "zvalue-table: /nonexistent/pairs: Нет такого файла или каталога\n",
       2},
      {{"--bogus"},
       "",
       "zvalue-table: unrecognized option '--bogus'\n"
       "Try 'zvalue-table --help' for more information.\n",
       "zvalue-table: нераспознанный параметр '--bogus'\n"
       "Попробуйте 'zvalue-table --help' для получения дополнительной информации.\n",
       2},
      {{"--fields=0,1"},
       "",
       "zvalue-table: invalid argument '0,1' for '--fields'\n"
       "The argument is two field numbers from 1, as in --fields=1,2.\n"
       "Try 'zvalue-table --help' for more information.\n",
       "zvalue-table: неверный аргумент '0,1' для '--fields'\n"
       "Аргумент: два номера полей, считая с 1, например --fields=1,2.\n"
       "Попробуйте 'zvalue-table --help' для получения дополнительной информации.\n",
       2},
  };
  for (const Language& language : languages()) {
    SCOPED_TRACE(language.name);
    if (skipped(language)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.english);
      const TableRun run = runTable(c.arguments, c.input, language.environment);
      EXPECT_EQ(run.err, inLanguage(language, c.english, c.russian));
      EXPECT_EQ(run.status, c.status);
      // The rows are the same in every language.
      EXPECT_EQ(run.out, runTable(c.arguments, c.input, {"LANG=C"}).out);
    }
  }
}

TEST(MessagesLanguage, TheHelpOfBothProgramsIsInTheLanguageOfTheLocale) {
  for (const Language& language : languages()) {
    SCOPED_TRACE(language.name);
    if (skipped(language)) continue;
    const TableRun table = runTable({"--help"}, "", language.environment);
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out.substr(0, table.out.find('\n') + 1),
              inLanguage(language, "Usage: zvalue-table [OPTION]... [FILE]...\n",
                         "Использование: zvalue-table [ПАРАМЕТР]... [ФАЙЛ]...\n"));
    EXPECT_NE(table.out.find(inLanguage(language, "display this help and exit",
                                        "показать эту справку и выйти")),
              std::string::npos)
        << table.out;
    EXPECT_EQ(table.out.back(), '\n');

    const screen::Detached dialogue =
        screen::runWithoutTerminal({"--help"}, nullptr, language.environment);
    EXPECT_EQ(dialogue.status, 0);
    const std::string& help = dialogue.standardOutput;
    EXPECT_EQ(help.substr(0, help.find('\n') + 1),
              inLanguage(language, "Usage: zvalue [--help | --version]\n",
                         "Использование: zvalue [--help | --version]\n"));
    // The console's name and the break key's line, which are put in between the parts. This
    // zvalue is the native one, also where zvalue-table is the Windows program.
    const std::string key = "Ctrl-\\";
    const std::string breakKey = "  " + key + std::string(27 - key.size(), ' ');
    EXPECT_NE(help.find(breakKey + inLanguage(language, "break: write ^C and end the run\n",
                                              "прервать: вывести ^C и закончить работу\n")),
              std::string::npos)
        << help;
    const char* console = "терминал (/dev/tty)";
    if (language.charset != nullptr) {
      EXPECT_NE(help.find(converted(language.charset, console)), std::string::npos) << help;
    }
    EXPECT_EQ(help.back(), '\n');

    const screen::Detached wrong = screen::runWithoutTerminal({"x"}, nullptr, language.environment);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.standardError,
              inLanguage(language, "zvalue: unknown argument 'x'; try 'zvalue --help'\n",
                         "zvalue: неизвестный аргумент 'x'; попробуйте 'zvalue --help'\n"));
  }
}

// Without TEXTDOMAINDIR the programs of a build folder find the catalog the build made beside
// them, in locale/.
TEST(MessagesLanguage, TheProgramsOfABuildFolderFindItsCatalog) {
  if (underWine()) GTEST_SKIP() << "the Windows programs carry their catalogs";
  const std::vector<std::string> environment = {"LANG=C.UTF-8", "LANGUAGE=ru"};
  const TableRun table = runTable({"--help"}, "", environment);
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out.substr(0, table.out.find('\n') + 1),
            "Использование: zvalue-table [ПАРАМЕТР]... [ФАЙЛ]...\n");
  const screen::Detached dialogue = screen::runWithoutTerminal({"--help"}, nullptr, environment);
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_EQ(dialogue.standardOutput.substr(0, dialogue.standardOutput.find('\n') + 1),
            "Использование: zvalue [--help | --version]\n");
}

// A language without a catalog, and a catalog that is not there, leave the messages English.
TEST(MessagesLanguage, WithoutACatalogTheMessagesStayEnglish) {
  const std::vector<std::vector<std::string>> settings = {
      {"LANG=C.UTF-8", "LANGUAGE=de", std::string("TEXTDOMAINDIR=") + ZVALUE_CATALOGS},
      {"LANG=C.UTF-8", "LANGUAGE=ru", "TEXTDOMAINDIR=/nonexistent"},
  };
  for (const std::vector<std::string>& environment : settings) {
    SCOPED_TRACE(environment[1] + " " + environment[2]);
    if (underWine() && environment[2] == "TEXTDOMAINDIR=/nonexistent") continue;
    const TableRun run = runTable({}, "x\n", environment);
    EXPECT_EQ(run.err, "zvalue-table: (standard input):1: betta is not a number: x\n");
  }
}

}  // namespace
}  // namespace zvalue::table_test
