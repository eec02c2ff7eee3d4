/*
 * Drives the pushed-key stack, the prompts that read through it, the character helpers and the
 * critical-error hook. Stack and prompt tests push their keys first, so that a read has an answer
 * without a keyboard. The last key pushed is the first one read, so the prompt tests push in
 * reverse. The stack is shared by the whole process, which is why the fixture empties it before
 * and after each test.
 */
#include "toolkit/keys.h"
#include "toolkit/key_prompts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/dos.h"

namespace {

class KeyStack : public testing::Test {
 protected:
  void SetUp() override { clear_pushed(); }
  void TearDown() override { clear_pushed(); }
};

TEST_F(KeyStack, PushedKeysComeBackLastFirst) {
  push_key('A');
  push_key('B');
  EXPECT_EQ(peek_pushed(), 'B');
  EXPECT_EQ(pushed_count(), 2);
  EXPECT_EQ(get_key(), 'B');
  EXPECT_EQ(get_key(), 'A');
  EXPECT_EQ(peek_pushed(), 0);
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(KeyStack, PushKeysKeepsListOrder) {
  // The zero ends the list. The keys have to go on the stack from the back for A to come off
  // first.
  const Key list[] = {'A', 'B', key::F3, 0};
  push_keys(list);
  EXPECT_EQ(get_key(), 'A');
  EXPECT_EQ(get_key(), 'B');
  EXPECT_EQ(get_key(), key::F3);
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(KeyStack, PushTextKeepsTextOrder) {
  push_text("hi\r");
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(get_key(), 'h');
  EXPECT_EQ(get_key(), 'i');
  EXPECT_EQ(get_key(), key::Enter);
}

TEST_F(KeyStack, FullAtFiftyOne) {
  for (int i = 0; i < 51; ++i) EXPECT_EQ(push_key(static_cast<Key>('a' + i % 26)), 0) << i;
  EXPECT_EQ(push_key('Z'), 1);
  EXPECT_EQ(pushed_count(), 51);
  // The refused Z leaves the stack as it was: on top is still the key pushed at i = 50, which is
  // 'a' + 24, or 'y'.
  EXPECT_EQ(peek_pushed(), 'a' + 50 % 26);
  clear_pushed();
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_EQ(peek_pushed(), 0);
}

TEST_F(KeyStack, PushKeysStopsWhenFull) {
  for (int i = 0; i < 50; ++i) push_key('x');
  const Key list[] = {'A', 'B', 'C', 0};
  push_keys(list);  // reverse order: only C fits
  EXPECT_EQ(pushed_count(), 51);
  EXPECT_EQ(get_key(), 'C');
  EXPECT_EQ(get_key(), 'x');
}

TEST_F(KeyStack, GetKeyInFoldsAndBeepsOthers) {
  push_key('a');
  push_key('x');  // not allowed: beeps, the prompt stays
  push_key('?');
  EXPECT_EQ(get_key_in("AR\r", 1), 'A');
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(KeyStack, GetKeyInWithoutFoldRefusesLowerCase) {
  push_key('R');
  // Read first and refused, because the list holds only the capital A; the R below it then ends
  // the prompt.
  push_key('a');
  EXPECT_EQ(get_key_in("AR\r", 0), 'R');
}

TEST_F(KeyStack, GetKeyInListsExtendedKeys) {
  // An extended key has its code in the high byte. The list spells it as that code with bit 7 set,
  // and get_key_in returns this byte, not the key itself.
  const char allowed[] = {static_cast<char>((key::F1 >> 8) | 0x80), '\r', 0};
  // F2 stays unread: F1 above it ends the first prompt, and Enter is pushed on top for the second.
  push_key(key::F2);
  push_key(key::F1);
  EXPECT_EQ(get_key_in(allowed, 1), (key::F1 >> 8) | 0x80);
  push_key(key::Enter);
  EXPECT_EQ(get_key_in(allowed, 1), key::Enter);
  clear_pushed();
}

TEST_F(KeyStack, GetKeyDefault) {
  push_key(key::Enter);
  EXPECT_EQ(get_key_default('N'), 'N');
  push_key('y');
  EXPECT_EQ(get_key_default('N'), 'Y');
  push_key(key::F3);
  EXPECT_EQ(get_key_default('N'), key::F3);
}

TEST(CharacterTests, FoldOnlyAsciiLetters) {
  EXPECT_EQ(to_upper('a'), 'A');
  EXPECT_EQ(to_upper('{'), '{');
  // A byte above 127 is no ASCII letter and must pass unchanged, even where char is signed and the
  // value is negative.
  EXPECT_EQ(to_upper(static_cast<char>(0x82)), static_cast<char>(0x82));
  EXPECT_EQ(to_lower('Z'), 'z');
  EXPECT_EQ(to_lower('@'), '@');
  EXPECT_TRUE(is_printable(' '));
  EXPECT_TRUE(is_printable('~'));
  EXPECT_FALSE(is_printable(127));
  EXPECT_TRUE(is_blank('\t'));
  EXPECT_FALSE(is_blank('\r'));
}

TEST(CharacterTests, SkipBlanksAndTrimRight) {
  EXPECT_STREQ(skip_blanks(" \t\n x y"), "x y");
  // A carriage return stops skip_blanks, yet trim_right below removes one: the two work with
  // different sets of blanks.
  EXPECT_STREQ(skip_blanks("\r x"), "\r x");
  char text[] = "  value \t\r\n ";
  EXPECT_STREQ(trim_right(text), "  value");
  char blank[] = " \t ";
  EXPECT_STREQ(trim_right(blank), "");
}

TEST(Hooks, CriticalErrorStoresCodePlusOneAndFails) {
  install_hooks();
  // The installed vector is ours: call it the way a failing DOS call would.
  const pc::CriticalHandler hook = pc::set_critical_handler(nullptr);
  // Setting a handler returns the one it replaces, so the hook is read by swapping in null and is
  // put back at once.
  pc::set_critical_handler(hook);
  ASSERT_NE(hook, nullptr);
  clear_critical_error();
  EXPECT_EQ(last_critical_error(), 0);
  EXPECT_EQ(hook(pc::CriticalError{2, 'A', false, nullptr}), pc::kFail);
  EXPECT_EQ(last_critical_error(), 3);
  // Code 0 is stored as 1, which leaves 0 free to mean that no error happened.
  EXPECT_EQ(hook(pc::CriticalError{0, 'A', true, nullptr}), pc::kFail);
  EXPECT_EQ(last_critical_error(), 1);
  clear_critical_error();
  EXPECT_EQ(last_critical_error(), 0);
  remove_hooks();
  const pc::CriticalHandler before = pc::set_critical_handler(nullptr);
  pc::set_critical_handler(before);
  EXPECT_NE(before, hook);
}

}  // namespace
