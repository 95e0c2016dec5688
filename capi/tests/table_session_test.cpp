// The C API's table session and the example zvalue-rows over zvalue-table's fixtures, a session
// started or an evaluation made inside a sink's call, sessions on several threads at once, and
// the options it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zvalue/zvalue.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "table/table_fixtures.h"

// In C, where the form may hold any int (header_in_c.c).
extern "C" void zvalueSetTableForm(zv_table_options* options, int form);

// POSIX leaves this declaration to the program; runProgram passes it on so that the child runs
// with this process's environment.
extern char** environ;

namespace {

using zvalue::table_test::expectedOutput;
using zvalue::table_test::FixtureForm;
using zvalue::table_test::fixtureForms;
using zvalue::table_test::FixtureOutput;
using zvalue::table_test::optionsOf;
using zvalue::table_test::TableFixture;
using zvalue::table_test::tableFixtures;

// What a sink was given during one session. The callbacks fill the texts only; output.status stays
// unset until the caller stores what zv_table_end returns.
struct Collected {
  FixtureOutput output;
  std::string notes;
};

void appendTo(std::string& text, const char* bytes, std::size_t size) {
  text.append(bytes, size);
}

// The lambdas capture nothing, so they convert to the plain function pointers the C struct holds,
// and their state travels through user. The sink keeps the address of collected, which must
// therefore stay in place until zv_table_end has returned.
zv_table_sink collectingSink(Collected& collected) {
  zv_table_sink sink{};
  sink.rows = [](void* user, const char* bytes, std::size_t size) {
    appendTo(static_cast<Collected*>(user)->output.out, bytes, size);
  };
  sink.message = [](void* user, const char* text, std::size_t size) {
    appendTo(static_cast<Collected*>(user)->output.err, text, size);
  };
  sink.note = [](void* user, const char* text, std::size_t size) {
    appendTo(static_cast<Collected*>(user)->notes, text, size);
  };
  sink.user = &collected;
  return sink;
}

// Turns the command line of a fixture into the options of a session, so that one set of fixtures
// drives both the program and the API. Arguments it does not know are passed over, and the later
// of two forms wins.
zv_table_options optionsFor(const std::vector<std::string>& arguments) {
  zv_table_options options{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--csv") options.form = ZV_TABLE_CSV;
    if (arguments[i] == "--decimal-comma") options.form = ZV_TABLE_DECIMAL_COMMA;
    if (arguments[i] == "--trace") options.trace = 1;
    if (arguments[i] == "--fields") {
      const std::string& list = arguments.at(++i);
      // std::stoi stops at the comma: "3,1" gives 3 here and the text after the comma gives 1
      // below. The ++i above has already stepped over the list, so it is not read as an option.
      options.betta_field = std::stoi(list);
      options.c_field = std::stoi(list.substr(list.find(',') + 1));
    }
  }
  return options;
}

// The input through a session, in pieces of the given size (0: whole).
FixtureOutput throughSession(const zv_table_options& options, const std::string& input,
                             std::size_t size = 0) {
  Collected collected;
  const zv_table_sink sink = collectingSink(collected);
  zv_table* table = nullptr;
  EXPECT_EQ(zv_table_begin(&options, &sink, &table), ZV_OK);
  // The ASSERT macros need a function returning void, so a failed start is recorded above and left
  // here with an empty output.
  if (table == nullptr) return {};
  // A step longer than the input gives one call with all of it: 5 bytes give a step of 6, and the
  // loop ends after at = 0. An empty input is not fed at all.
  if (size == 0) size = input.size() + 1;
  for (std::size_t at = 0; at < input.size(); at += size) {
    EXPECT_EQ(zv_table_feed(table, input.data() + at, std::min(size, input.size() - at)), ZV_OK);
  }
  // Rows may still wait in the session's buffer until it ends, so the collected output is complete
  // only after this call.
  collected.output.status = zv_table_end(table);
  return collected.output;
}

TEST(TableSessionC, TheFixturesGiveWhatZvalueTableGivesWholeAndInPieces) {
  for (const TableFixture& fixture : tableFixtures()) {
    for (const FixtureForm& form : fixtureForms()) {
      const zv_table_options options = optionsFor(optionsOf(fixture, form));
      const FixtureOutput expected = expectedOutput(fixture, form);
      // Pieces of 1 and 2 bytes cut through numbers and line ends, so a session has to carry an
      // unfinished record from one feed to the next.
      for (const std::size_t size : {0, 1, 2, 7, 4096, 65537}) {
        SCOPED_TRACE(fixture.name + " " + form.name + " in pieces of " + std::to_string(size));
        const FixtureOutput output = throughSession(options, fixture.input, size);
        EXPECT_EQ(output.status, expected.status);
        EXPECT_EQ(output.out, expected.out);
        EXPECT_EQ(output.err, expected.err);
      }
    }
  }
}

// The rows of many records, pairs among invalid records and records passed over, are those of
// each record in a session of its own: the pairs evaluated together give each pair's row.
TEST(TableSessionC, ManyRecordsGiveTheRowsOfEachRecordAlone) {
  // The fixed seed and the plain remainders, with no library distribution, give the same records
  // on each run and with any standard library.
  std::mt19937 random(5);
  std::vector<std::string> numbers = {"30",    "-12.5e-3", "1E10", "0",     "-0",
                                      "1e38",  "1.5e38",   "90",   "180.5", "\"2,5\"",
                                      "1e-37", "7",        "-360", "0.001", "123456789"};
  // Texts long enough that a block of them fills its room for texts before its count.
  numbers.push_back("0." + std::string(50, '0') + "123");
  // This text and the long fraction before it must stay the last two: the loop that adds 300 long
  // records picks them by their place from the end.
  numbers.push_back("-1234567890123456789012345678901234.5678");
  const std::vector<std::string> others = {"1.2.3 4", "30 10 5", "", "# a comment", "x 1"};
  std::vector<std::string> records;
  for (int i = 0; i < 1500; ++i) {
    if (random() % 9 == 0) {
      records.push_back(others[random() % others.size()]);
      continue;
    }
    const std::string& betta = numbers[random() % numbers.size()];
    // One time in four c repeats betta, which makes the equal branch frequent; independent picks
    // would seldom give it.
    const std::string& c = random() % 4 == 0 ? betta : numbers[random() % numbers.size()];
    records.push_back(betta + (random() % 2 ? " " : "\t") + c);
  }
  // These 300 records follow one another with no invalid one between. betta alternates between the
  // last two texts while c is the last, so records with even i are equal pairs.
  for (int i = 0; i < 300; ++i)
    records.push_back(numbers[numbers.size() - 1 - i % 2] + " " + numbers.back());
  std::string input;
  for (const std::string& record : records) input += record + "\n";
  for (const zv_table_form form : {ZV_TABLE_TABS, ZV_TABLE_CSV, ZV_TABLE_DECIMAL_COMMA}) {
    for (const int trace : {0, 1}) {
      zv_table_options options{};
      options.form = form;
      options.trace = trace;
      std::string expected;
      int status = 0;
      for (const std::string& record : records) {
        const FixtureOutput alone = throughSession(options, record + "\n");
        // Each session writes the heading line again, so it is kept from the first record only;
        // for later ones the text starts after the first line break.
        expected += alone.out.substr(expected.empty() ? 0 : alone.out.find('\n') + 1);
        // One invalid record gives the whole input its status, so the largest status of the single
        // records is the one expected.
        status = std::max(status, alone.status);
      }
      for (const std::size_t size : {0, 1, 7, 4096}) {
        SCOPED_TRACE(testing::Message()
                     << "form " << form << ", trace " << trace << ", pieces of " << size);
        const FixtureOutput together = throughSession(options, input, size);
        EXPECT_EQ(together.out, expected);
        EXPECT_EQ(together.status, status);
      }
    }
  }
}

// Read in binary, so bytes are compared as written. A file that cannot be opened gives an empty
// text, as after a program that never started.
std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A program with standard input from a file, and what it writes.
FixtureOutput runProgram(const char* program, const std::vector<std::string>& arguments,
                         const std::string& input) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array. A new folder
  // for each call keeps runs side by side from sharing files.
  char folder[] = "/tmp/zvalue-rows-test-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {"", "mkdtemp failed", -1};
  const std::string in = std::string(folder) + "/in", out = std::string(folder) + "/out",
                    err = std::string(folder) + "/err";
  // The unnamed stream is closed at the end of this statement, so the input is wholly on disk
  // before the child opens it.
  std::ofstream(in, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files stand in for pipes: the child can write any amount to both outputs without waiting for a
  // reader, and the parent needs only to wait for its end.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv holds pointers into program and arguments, not copies, so both must outlive the spawn.
  // The casts fit the signature of posix_spawn, and a null pointer has to end the list.
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  FixtureOutput output;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
    output.status = -1;
  } else {
    int status = 0;
    // A signal can interrupt waitpid; without another try, status would still be 0 and read as a
    // successful exit.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // An exit with 1 gives 1 and an end by signal 9 gives -9; a negative number can equal no exit
    // status.
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  output.out = contentsOf(out);
  output.err = contentsOf(err);
  // rmdir removes only an empty folder, so the files go first.
  for (const std::string& file : {in, out, err}) std::remove(file.c_str());
  rmdir(folder);
  return output;
}

// The program gets the arguments as they are, where the session test has them translated by
// optionsFor; both are held to the same expected output.
TEST(TableSessionC, TheExampleZvalueRowsGivesWhatZvalueTableGives) {
  for (const TableFixture& fixture : tableFixtures()) {
    for (const FixtureForm& form : fixtureForms()) {
      SCOPED_TRACE(fixture.name + " " + form.name);
      const FixtureOutput output =
          runProgram(ZVALUE_ROWS_PROGRAM, optionsOf(fixture, form), fixture.input);
      const FixtureOutput expected = expectedOutput(fixture, form);
      EXPECT_EQ(output.status, expected.status);
      EXPECT_EQ(output.out, expected.out);
      EXPECT_EQ(output.err, expected.err);
    }
  }
}

TEST(TableSessionC, NotesNameTheHeaderPassedOver) {
  Collected collected;
  const zv_table_sink sink = collectingSink(collected);
  zv_table_options options{};
  // The control character must come out as the four characters \x01 in notes and messages. In this
  // literal the escape ends at the dot, which is no hexadecimal digit.
  options.name = "sheet\x01.csv";
  zv_table* table = nullptr;
  ASSERT_EQ(zv_table_begin(&options, &sink, &table), ZV_OK);
  const std::string input = "betta;c\r\nx 1\n";
  ASSERT_EQ(zv_table_feed(table, input.data(), input.size()), ZV_OK);
  EXPECT_EQ(zv_table_end(table), 1);
  EXPECT_EQ(collected.notes, "zvalue-table: sheet\\x01.csv:1: header: betta, c\n");
  EXPECT_EQ(collected.output.err, "zvalue-table: sheet\\x01.csv:2: betta is not a number: x 1\n");
  EXPECT_EQ(collected.output.out, "betta\tc\tbranch\tx\tz\nx\t1\tinvalid\t\t\n");
}

TEST(TableSessionC, NullSinkFunctionsAndAnEmptyInputAreAllowed) {
  zv_table_sink sink{};
  zv_table* table = nullptr;
  ASSERT_EQ(zv_table_begin(nullptr, &sink, &table), ZV_OK);
  // A null pointer is accepted with size 0 only; InvalidArgumentsAreRefused shows it refused with
  // size 1.
  EXPECT_EQ(zv_table_feed(table, nullptr, 0), ZV_OK);
  EXPECT_EQ(zv_table_feed(table, "x\n", 2), ZV_OK);
  // The invalid record counts in the status even though no function was there to receive its
  // message.
  EXPECT_EQ(zv_table_end(table), 1);
  Collected collected;
  sink = collectingSink(collected);
  ASSERT_EQ(zv_table_begin(nullptr, &sink, &table), ZV_OK);
  // A session that was fed nothing still writes the heading line and ends with 0.
  EXPECT_EQ(zv_table_end(table), 0);
  EXPECT_EQ(collected.output.out, "betta\tc\tbranch\tx\tz\n");
}

TEST(TableSessionC, InvalidArgumentsAreRefused) {
  zv_table_sink sink{};
  zv_table* table = nullptr;
  EXPECT_EQ(zv_table_begin(nullptr, nullptr, &table), ZV_INVALID_ARGUMENT);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(zv_table_begin(nullptr, &sink, nullptr), ZV_INVALID_ARGUMENT);
  // A form of 256 would pass for 0 if it were cut to one byte. With form 0 the fields are at
  // fault: one given without the other, a negative one, and 10000000, one above the largest
  // accepted below.
  const struct {
    int form, betta, c;
  } bad[] = {{3, 0, 0}, {-1, 0, 0}, {4, 0, 0},  {256, 0, 0},
             {0, 1, 0}, {0, 0, 2},  {0, -1, 2}, {0, 1, 10000000}};
  for (const auto& b : bad) {
    zv_table_options options{};
    zvalueSetTableForm(&options, b.form);
    options.betta_field = b.betta;
    options.c_field = b.c;
    // Any pointer that is not null will do, as it is never followed: it shows that a refused start
    // sets table to null and does not merely leave it alone.
    table = reinterpret_cast<zv_table*>(&sink);
    EXPECT_EQ(zv_table_begin(&options, &sink, &table), ZV_INVALID_ARGUMENT) << b.form << b.betta;
    EXPECT_EQ(table, nullptr);
  }
  zv_table_options largest{};
  largest.betta_field = 9999999;
  largest.c_field = 1;
  ASSERT_EQ(zv_table_begin(&largest, &sink, &table), ZV_OK);
  // A refused feed leaves the session usable: it still ends with 0.
  EXPECT_EQ(zv_table_feed(table, nullptr, 1), ZV_INVALID_ARGUMENT);
  EXPECT_EQ(zv_table_end(table), 0);
  EXPECT_EQ(zv_table_feed(nullptr, "1", 1), ZV_INVALID_ARGUMENT);
  // With no session there is no status to give, and -1 differs from the 0 and 1 that sessions end
  // with here.
  EXPECT_EQ(zv_table_end(nullptr), -1);
}

// Inside each call of its sink, a session starts another session and evaluates; both give
// what they give alone.
struct Nested {
  Collected outer;
  std::vector<FixtureOutput> inner;
  std::vector<std::string> answers;
};

// Runs while the outer session is in the middle of a sink call and adds one entry to answers and
// one to inner. The pieces of 3 bytes cut "0,5;1" in two, so the inner session also holds an
// unfinished record.
void nestedWork(Nested& nested) {
  zv_evaluation e;
  EXPECT_EQ(zv_evaluate_text("30", "10", 0, &e), ZV_OK);
  nested.answers.push_back(e.text_utf8);
  zv_table_options options{};
  options.form = ZV_TABLE_CSV;
  nested.inner.push_back(throughSession(options, "0,5;1\nx y\n", 3));
}

TEST(TableSessionC, ASinkMayStartAnotherSessionAndEvaluateInsideItsCall) {
  Nested nested;
  zv_table_sink sink{};
  sink.rows = [](void* user, const char* bytes, std::size_t size) {
    Nested& n = *static_cast<Nested*>(user);
    appendTo(n.outer.output.out, bytes, size);
    nestedWork(n);
  };
  sink.message = [](void* user, const char* text, std::size_t size) {
    Nested& n = *static_cast<Nested*>(user);
    appendTo(n.outer.output.err, text, size);
    nestedWork(n);
  };
  sink.user = &nested;
  zv_table* table = nullptr;
  ASSERT_EQ(zv_table_begin(nullptr, &sink, &table), ZV_OK);
  // Enough rows to fill the session's buffer more than once between the messages.
  std::string input;
  // Records 0, 1000 and 2000 are invalid, the other 2997 are ordinary pairs.
  for (int i = 0; i < 3000; ++i) input += i % 1000 == 0 ? "bad\n" : "30 10\n";
  ASSERT_EQ(zv_table_feed(table, input.data(), input.size()), ZV_OK);
  EXPECT_EQ(zv_table_end(table), 1);

  zv_table_options plain{};
  const FixtureOutput alone = throughSession(plain, input);
  EXPECT_EQ(nested.outer.output.out, alone.out);
  EXPECT_EQ(nested.outer.output.err, alone.err);
  zv_table_options csv{};
  csv.form = ZV_TABLE_CSV;
  const FixtureOutput innerAlone = throughSession(csv, "0,5;1\nx y\n");
  // Three messages and at least one call with rows make four nested runs. Without this check the
  // loops below would pass on empty lists.
  ASSERT_GE(nested.inner.size(), 4u);
  for (const FixtureOutput& inner : nested.inner) {
    EXPECT_EQ(inner.out, innerAlone.out);
    EXPECT_EQ(inner.err, innerAlone.err);
    EXPECT_EQ(inner.status, 1);
  }
  for (const std::string& answer : nested.answers) EXPECT_EQ(answer, "-85.31");
}

// Sessions on several threads at once give what one thread gives; under ThreadSanitizer (make
// test-capi-threads) any state they shared would be reported.
TEST(TableSessionC, SessionsOnSeveralThreadsAtOnceAreIndependent) {
  // Built before the threads start and only read by them, so sharing it needs no lock.
  const std::vector<TableFixture> fixtures = tableFixtures();
  constexpr int kThreads = 4;
  // Each thread writes its own element and the elements are read after the joins, so no lock is
  // needed; the packed bits of a std::vector<bool> would not allow this.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value: by reference, a thread would see the loop change it.
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const TableFixture& fixture =
            fixtures[(i + static_cast<std::size_t>(t) * 7) % fixtures.size()];
        const FixtureForm& form = fixtureForms()[(i + t) % fixtureForms().size()];
        // The piece size lies between 1 and 500 and is never 0, which would mean the whole input:
        // i = 3 and t = 2 give 1 + 113 = 114.
        const FixtureOutput output = throughSession(optionsFor(optionsOf(fixture, form)),
                                                    fixture.input, 1 + (i * 37 + t) % 500);
        const FixtureOutput expected = expectedOutput(fixture, form);
        if (output.out != expected.out || output.err != expected.err ||
            output.status != expected.status)
          ++mismatches[t];
      }
    });
  }
  // The threads use locals of this test by reference, so they must end before it does; destroying
  // a std::thread not yet joined would also end the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
