// The line editor without a terminal: the line, the template and what the screen must show.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace zvalue::console {
namespace {

// Feeds single keys to a LineEditor and replays each returned LineEdit on a plain string that
// stands for the screen. Characters taken back are dropped from its end before the echo is added.
// Ending a line compares that string with the editor's own line, then starts the next line on the
// same editor, so the template carries over from line to line.
constexpr Key kBackspace{Key::control, 127};
constexpr Key kCtrlH{Key::control, 8};
constexpr Key kCtrlS{Key::control, 19};
constexpr Key kCtrlA{Key::control, 1};
constexpr Key kCtrlD{Key::control, 4};
constexpr Key kCtrlF{Key::control, 6};
constexpr Key kEnter{Key::control, 13};
constexpr Key kEsc{Key::escape, 0};

Key character(char c) {
  // Without the cast, a signed char would turn '\xa6' into -90 instead of 166.
  return {Key::character, static_cast<unsigned char>(c)};
}

// Applies the keys and keeps the screen as the edits describe it.
struct Session {
  LineEditor editor;
  std::string screen;
  bool ended = false;

  void type(std::string_view text) {
    for (char c : text) press(character(c));
  }
  void press(Key key) {
    const LineEdit edit = editor.apply(key);
    // Guards the unsigned subtraction below, which would wrap if more were taken back than is
    // shown. A failure leaves only press, not the calling test.
    ASSERT_LE(static_cast<std::size_t>(edit.takenBack), screen.size());
    screen.resize(screen.size() - static_cast<std::size_t>(edit.takenBack));
    if (edit.lineEnded) {
      // The echoed CR LF stays out of screen, so enter adds it when comparing.
      EXPECT_EQ(edit.echoed, "\r\n");
      ended = true;
    } else {
      screen += edit.echoed;
    }
  }
  // Ends the line and checks that it is what the screen shows, with CR LF.
  std::string enter() {
    press(kEnter);
    EXPECT_TRUE(ended);
    // Copied before startLine, so the returned text does not depend on what the editor holds
    // afterwards.
    const std::string line(editor.line());
    EXPECT_EQ(line, screen + "\r\n");
    screen.clear();
    ended = false;
    editor.startLine();
    return line.substr(0, line.size() - 2);
  }
};

TEST(LineEditor, TypedCharactersMakeTheLine) {
  Session s;
  s.type("-1.5e3 ab");
  s.press(character('\xa6'));
  EXPECT_EQ(s.enter(), "-1.5e3 ab\xa6");
  EXPECT_EQ(s.enter(), "");
}

TEST(LineEditor, EachBackspaceKeyTakesBackTheLastCharacter) {
  for (Key key : {kBackspace, kCtrlH, kCtrlS}) {
    SCOPED_TRACE(key.code);
    Session s;
    s.type("123");
    s.press(key);
    EXPECT_EQ(s.screen, "12");
    s.press(key);
    s.press(key);
    s.press(key);  // nothing left to take back
    EXPECT_EQ(s.screen, "");
    s.type("9");
    EXPECT_EQ(s.enter(), "9");
  }
}

TEST(LineEditor, EscAndCtrlATakeBackAll) {
  for (Key key : {kEsc, kCtrlA}) {
    SCOPED_TRACE(key.kind);
    Session s;
    s.type("12345");
    s.press(key);
    EXPECT_EQ(s.screen, "");
    // On an empty line the key must take back nothing, or the check in press fails.
    s.press(key);
    s.type("6");
    EXPECT_EQ(s.enter(), "6");
  }
}

TEST(LineEditor, CtrlDAndCtrlFBringBackTheTemplateFromTheCursorOn) {
  Session s;
  s.type("12345");
  s.press(kEsc);
  // Esc emptied the line but not the template, so "12345" returns although it was never entered.
  s.press(kCtrlD);
  EXPECT_EQ(s.screen, "1");
  s.press(kCtrlD);
  EXPECT_EQ(s.screen, "12");
  s.press(kCtrlF);
  EXPECT_EQ(s.screen, "12345");
  s.press(kCtrlD);
  s.press(kCtrlF);
  EXPECT_EQ(s.enter(), "12345");

  // The previous line is the template of the next, overwritten by what is typed.
  s.type("9");
  s.press(kCtrlF);
  EXPECT_EQ(s.screen, "92345");
  // Two steps back leave "923"; the 7 replaces the template's 4, and Ctrl-D then copies the fifth
  // character, 5.
  s.press(kBackspace);
  s.press(kBackspace);
  s.type("7");
  s.press(kCtrlD);
  EXPECT_EQ(s.screen, "92375");
  EXPECT_EQ(s.enter(), "92375");

  // A shorter line becomes the whole template.
  s.type("12");
  EXPECT_EQ(s.enter(), "12");
  s.press(kCtrlF);
  EXPECT_EQ(s.enter(), "12");
  // Entering an empty line empties the template too, so the copy keys below bring nothing.
  EXPECT_EQ(s.enter(), "");
  s.press(kCtrlF);
  s.press(kCtrlD);
  EXPECT_EQ(s.enter(), "");
}

TEST(LineEditor, AtMost126Characters) {
  Session s;
  s.type(std::string(130, '1'));
  EXPECT_EQ(s.screen, std::string(126, '1'));
  // One place is free again at 125 characters: the 2 fills it and the 3 is dropped.
  s.press(kBackspace);
  s.type("23");
  EXPECT_EQ(s.enter(), std::string(125, '1') + "2");
  s.press(kCtrlF);
  EXPECT_EQ(s.screen.size(), 126u);
}

TEST(LineEditor, OtherKeysPutNothing) {
  const Key keys[] = {
      {Key::control, 3},  {Key::control, 26}, {Key::control, 9},  {Key::control, 0},
      {Key::control, 22}, {Key::control, 15}, {Key::sequence, 0}, {Key::unmapped, 0},
  };
  Session s;
  s.type("12");
  for (Key key : keys) {
    SCOPED_TRACE(key.code);
    // Applied directly, since press would hide the edit's fields.
    const LineEdit edit = s.editor.apply(key);
    EXPECT_EQ(edit.takenBack, 0);
    EXPECT_TRUE(edit.echoed.empty());
    EXPECT_FALSE(edit.lineEnded);
  }
  EXPECT_EQ(s.enter(), "12");
}

TEST(LineEditor, LineFeedEndsTheLineAsEnterDoes) {
  Session s;
  s.type("30");
  const LineEdit edit = s.editor.apply(Key{Key::control, 10});
  EXPECT_TRUE(edit.lineEnded);
  EXPECT_EQ(s.editor.line(), "30\r\n");
}

}  // namespace
}  // namespace zvalue::console
