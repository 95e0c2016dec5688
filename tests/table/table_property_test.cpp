// The z column of zvalue-table against the real dialogue on a pseudo-terminal: for every pair,
// byte for byte what zvalue shows on its result row for the same two typed lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen/pty_screen.h"
#include "table/run_table.h"

namespace zvalue::table_test {
namespace {

using screen::kBettaPrompt;
using screen::kCPrompt;
using screen::kInvalidNumber;
using screen::kZLabel;
using screen::PtyScreen;

struct Pair {
  std::string betta;
  std::string c;
};

// What the dialogue's result row shows after the label, or the whole row when it has none;
// "invalid" when it takes one of the numbers for no number.
std::string dialogueResult(const Pair& pair) {
  PtyScreen screen;
  EXPECT_TRUE(screen.waitForRow(0, kBettaPrompt)) << screen.dump();
  screen.type(pair.betta + "\r");
  EXPECT_TRUE(screen.waitUntil([&] { return !screen.row(1).empty(); })) << screen.dump();
  if (screen.row(1) == kInvalidNumber) return screen.waitForExit() == 1 ? "invalid" : "?";
  EXPECT_EQ(screen.row(1), screen::trimmed(kCPrompt));
  screen.type(pair.c + "\r");
  EXPECT_TRUE(screen.waitForCursor(3, 0)) << screen.dump();
  std::string row = screen.row(2);
  if (row == kInvalidNumber) return screen.waitForExit() == 1 ? "invalid" : "?";
  screen.type("x");
  EXPECT_EQ(screen.waitForExit(), 0);
  if (row.rfind(kZLabel, 0) == 0) row.erase(0, kZLabel.size());
  return row;
}

// A number in the dialogue's syntax: sign, digits with the point anywhere, an exponent in
// decimal or in hexadecimal after "$".
std::string randomNumber(std::mt19937& random, int largestExponent) {
  std::uniform_int_distribution<int> percent(0, 99), digit(0, 9), count(1, 7);
  std::string text;
  if (percent(random) < 40)
    text += '-';
  else if (percent(random) < 10)
    text += '+';
  const int digits = count(random);
  const int point = std::uniform_int_distribution<int>(0, digits)(random);
  for (int i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + digit(random));
  }
  if (percent(random) < 30) {
    const int e = std::uniform_int_distribution<int>(-largestExponent, largestExponent)(random);
    text += percent(random) < 50 ? 'e' : 'E';
    if (percent(random) < 20 && e >= 0) {
      constexpr char kHex[] = "0123456789ABCDEF";
      text += '$';
      if (e >= 16) text += kHex[e / 16];
      text += kHex[e % 16];
    } else {
      text += std::to_string(e);
    }
  }
  return text;
}

// Every row of the evaluation's reference table, the sums and ranges beyond it, and the
// number forms of the reader.
const std::vector<Pair> kTableRows = {
    {"30", "30"},
    {"45", "45"},
    {"0.5", "0.5"},
    {"-2.5", "-2.5"},
    {"30", "10"},
    {"100", "-5"},
    {"2", "1"},
    {"1", "0"},
    {"-2", "-3"},
    {"123.456", "7"},
    {"0.001", "0"},
    {"0.00001", "0"},
    {"30", "60"},
    {"60", "90"},
    {"45", "50"},
    {"10", "20"},
    {"-30", "0"},
    {"360", "400"},
    {"90", "100"},
    {"-90", "0"},
    {"-1e15", "0"},
    {"0", "5"},
    {"0", "-5"},
    {"0", "0"},
    {"270", "300"},
    {"1000000", "0"},
    {"450", "500"},
    {"-450", "0"},
    {"630", "700"},
    {"810", "900"},
    {"1170", "1200"},
    {"-1", "-1"},
    {"-0.5", "0"},
    {"-2", "-2"},
    {"-1", "-5"},
    {"1e20", "0"},
    {"1e-37", "0"},
    {"1e38", "1e38"},
    {"7e18", "7e18"},
    {"1e-20", "0"},
    {"1E$10", "-.5"},
    {".", "-."},
    {"1.7014118346E38", "0"},
    {"1E$FFFFFFFF", "0"},
};

// Random pairs of each branch (equal, greater, smaller) and of each outcome (a value, none,
// out of range).
std::vector<Pair> randomPairs(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) {
    switch (i % 6) {
      case 0: {  // equal
        const std::string betta = randomNumber(random, 3);
        pairs.push_back({betta, betta});
        break;
      }
      case 1:  // either order of two numbers of moderate size
      case 2:
        pairs.push_back({randomNumber(random, 2), randomNumber(random, 2)});
        break;
      case 3:  // betta smaller than c, at an odd multiple of 90 degrees or near it
        pairs.push_back({std::to_string(90 * (2 * (static_cast<int>(random() % 9)) - 7)) +
                             (random() % 2 ? "" : ".0001"),
                         "1e5"});
        break;
      case 4:  // numbers of any size, also beyond the range of the steps
        pairs.push_back({randomNumber(random, 40), randomNumber(random, 40)});
        break;
      default:
        if (random() % 2) {  // betta² + x near 0
          pairs.push_back(
              {"-" + std::string(random() % 2 ? "0." : "1.") + std::to_string(random() % 1000),
               randomNumber(random, 1)});
        } else {  // betta near the smallest `real`, where 180 / betta leaves the range
          pairs.push_back(
              {std::to_string(random() % 100) + "e-" + std::to_string(35 + random() % 6),
               randomNumber(random, 1)});
        }
        break;
    }
  }
  return pairs;
}

class TableProperty : public ::testing::TestWithParam<int> {};

TEST_P(TableProperty, TheZColumnIsWhatTheDialogueShows) {
  const int group = GetParam();
  const std::vector<Pair> pairs =
      group == 0 ? kTableRows : randomPairs(static_cast<unsigned>(group), 24);
  std::string input;
  for (const Pair& pair : pairs) input += pair.betta + " " + pair.c + "\n";
  const TableRun run = runTable({}, input);
  const auto rows = rowsOf(run.out);
  ASSERT_EQ(rows.size(), pairs.size() + 1);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE("betta = " + pairs[i].betta + ", c = " + pairs[i].c);
    ASSERT_EQ(rows[i + 1].size(), 5u);
    EXPECT_EQ(rows[i + 1][0], pairs[i].betta);
    EXPECT_EQ(rows[i + 1][1], pairs[i].c);
    // A number that the dialogue does not take is an invalid row here.
    const bool invalid = rows[i + 1][2] == "invalid";
    EXPECT_EQ(invalid ? "invalid" : rows[i + 1][4], dialogueResult(pairs[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(TableRowsThenRandomGroups, TableProperty, ::testing::Range(0, 7));

}  // namespace
}  // namespace zvalue::table_test
