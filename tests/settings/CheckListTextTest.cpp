/*
 * Tests the conversion of a TCheckList to editor text and back. Format writes one line per item
 * and puts a √ before checked items. Parse reads the lines against the list the editor was opened
 * on.
 */
#include "settings/CheckListText.h"
#include "settings/SettingsPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ParseCase {
    const char* Name;
    QString Text;
    TCheckList Before; // the list the editor was opened on
    TCheckList Expected;
};

// The cases fix the Parse rules. One leading √ is stripped and checks the item. A line without a
// mark is unchecked if that exact text, compared with case, was in Before; otherwise it is a new
// item and checked, so "rock" is checked beside "Rock". Lines that are blank, or hold only
// whitespace after a mark, are dropped. Other text is kept untrimmed. The result is sorted
// ignoring case, and equal items keep their order.
TEST(CheckListText, EditorLinesBecomeItems) {
    const TCheckList rockAndPop = {{"Pop", false}, {"Rock", true}};
    const ParseCase cases[] = {
        {"mark then text", u"√Rock\n"_s, {}, {{"Rock", true}}},
        {"only the first mark is taken", u"√√Rock\n"_s, {}, {{u"√Rock"_s, true}}},
        {"a mark after a space is text", u" √Rock\n"_s, {}, {{u" √Rock"_s, true}}},
        {"a mark inside is text", u"Rock √\n"_s, {{u"Rock √"_s, false}}, {{u"Rock √"_s, false}}},
        {"a line without a mark that was an item is unchecked",
         u"Pop\n√Rock\n"_s,
         rockAndPop,
         {{"Pop", false}, {"Rock", true}}},
        {"taking the mark away unchecks",
         u"Pop\nRock\n"_s,
         rockAndPop,
         {{"Pop", false}, {"Rock", false}}},
        {"a new line is checked",
         u"Pop\n√Rock\nJazz\nrock\n"_s,
         rockAndPop,
         {{"Jazz", true}, {"Pop", false}, {"Rock", true}, {"rock", true}}},
        {"blank lines are no items",
         u"√Rock\n\n \t\nPop\n\n"_s,
         rockAndPop,
         {{"Pop", false}, {"Rock", true}}},
        {"a mark with nothing after it is no item", u"√\n√  \n"_s, {}, {}},
        {"an empty item of before does not come back",
         u"\nRock\n"_s,
         {{"", false}, {"Rock", false}},
         {{"Rock", false}}},
        {"no text, no item", u""_s, rockAndPop, {}},
        {"a last line without a break",
         u"Rock\nPop"_s,
         rockAndPop,
         {{"Pop", false}, {"Rock", false}}},
        {"CR LF and CR end lines too",
         u"b\r\na\rc\r\n"_s,
         {{"a", false}, {"b", false}, {"c", false}},
         {{"a", false}, {"b", false}, {"c", false}}},
        {"sorted without regard to case, equal ones kept in order",
         u"√rock\nblues\nRock\n"_s,
         {{"blues", false}, {"Rock", false}},
         {{"blues", false}, {"rock", true}, {"Rock", false}}},
        {"nothing trimmed", u"  Jazz \t\n"_s, {}, {{"  Jazz \t", true}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(CheckListText::Parse(c.Text, c.Before), c.Expected) << c.Name;
}

// A checked item whose text starts with √ is written as "√√Rock", and Parse strips exactly one
// mark to restore it. An empty item is written as an empty line, which Parse then drops.
TEST(CheckListText, ItemsBecomeLinesAndComeBackUnchanged) {
    const TCheckList list = {{"(Live)", false}, {u"√Rock"_s, true}, {"Jazz", true}};
    const QString text = CheckListText::Format(list);
    EXPECT_EQ(text, u"(Live)\n√√Rock\n√Jazz\n"_s);
    EXPECT_EQ(CheckListText::Parse(text, list),
              TCheckList({{"(Live)", false}, {"Jazz", true}, {u"√Rock"_s, true}}));
    EXPECT_EQ(CheckListText::Format({{"", false}}), "\n");
    EXPECT_EQ(CheckListText::Format({}), "");
}

} // namespace
