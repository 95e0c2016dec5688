// Reading zvalue-table's fixtures from the folder ZVALUE_TABLE_FIXTURES.
#include "table/table_fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zvalue::table_test {
namespace {

// Reads the whole file in binary mode, so line ends and other bytes reach the comparisons
// unchanged. A missing file throws with its path instead of passing for empty text.
std::string contentsOf(const std::string& name) {
  const std::string path = std::string(ZVALUE_TABLE_FIXTURES) + "/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

const std::vector<FixtureForm>& fixtureForms() {
  // Built once and kept for the whole run, so references to a form stay valid. The name is also
  // the middle part of the expected files' names.
  static const std::vector<FixtureForm> forms = {
      {"tsv", {}}, {"csv", {"--csv"}}, {"decimal-comma", {"--decimal-comma"}}};
  return forms;
}

std::vector<TableFixture> tableFixtures() {
  std::vector<TableFixture> fixtures;
  std::istringstream lines(contentsOf("cases"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    TableFixture fixture;
    words >> fixture.name;
    // Words split at white space: "wide --fields 1,2" gives the name wide and the options
    // "--fields" and "1,2".
    for (std::string option; words >> option;) fixture.options.push_back(option);
    fixture.input = contentsOf(fixture.name + ".in");
    fixtures.push_back(fixture);
  }
  return fixtures;
}

FixtureOutput expectedOutput(const TableFixture& fixture, const FixtureForm& form) {
  const std::string stem = fixture.name + "." + form.name;
  // std::stoi stops after the digits, so a line end in the status file does no harm; a file
  // without a number throws.
  return {contentsOf(stem + ".out"), contentsOf(stem + ".err"),
          std::stoi(contentsOf(stem + ".status"))};
}

std::vector<std::string> optionsOf(const TableFixture& fixture, const FixtureForm& form) {
  std::vector<std::string> options = form.options;
  options.insert(options.end(), fixture.options.begin(), fixture.options.end());
  return options;
}

}  // namespace zvalue::table_test
