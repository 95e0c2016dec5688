// zvalue-table's fixtures (tests/table/fixtures): the cases of its list, their inputs and what
// zvalue-table gives for each in every form. The runners of every surface read them here.
#pragma once

#include <string>
#include <vector>

namespace zvalue::table_test {

// tsv, csv or decimal-comma, and the option of zvalue-table that chooses it.
struct FixtureForm {
  std::string name;
  std::vector<std::string> options;
};
const std::vector<FixtureForm>& fixtureForms();

struct TableFixture {
  std::string name;
  std::vector<std::string> options;  // besides the form
  std::string input;
};
// The cases of tests/table/fixtures/cases, in order; throws when a file cannot be read.
std::vector<TableFixture> tableFixtures();

struct FixtureOutput {
  std::string out;
  std::string err;
  int status = 0;
};
FixtureOutput expectedOutput(const TableFixture& fixture, const FixtureForm& form);

// All the options of a case in a form, as zvalue-table takes them.
std::vector<std::string> optionsOf(const TableFixture& fixture, const FixtureForm& form);

}  // namespace zvalue::table_test
