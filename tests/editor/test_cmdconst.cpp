/*
 * Checks the command table that CommandTable() returns and the lookups by code that go with it.
 * One test walks the table for code range, duplicates and a lookup that leads back to the same
 * entry. Another walks it in order and requires the entries of a category to stand together, with
 * the categories in a fixed sequence. The last compares chosen constants with literal numbers and
 * texts, so a renumbered or reworded command shows up here. The tests share no state and can run
 * in any order.
 */
#include "editor/znCmdConst.h"
#include <QSet>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(CmdConst, TableHoldsEachCommandOnceWithinTheCodeRange)
{
  const auto table = CommandTable();
  EXPECT_EQ(table.size(), 200u);
  QSet<int> codes;
  for (const TCommandInfo& info : table) {
    EXPECT_TRUE(info.Command >= 1 && info.Command <= 705) << info.Command;
    EXPECT_FALSE(codes.contains(info.Command)) << info.Command;
    codes.insert(info.Command);
    // Compares addresses, not contents: info is a reference into table, so this holds only if
    // CommandTable() gives a view of the storage that FindCommandInfo searches, not a copy.
    EXPECT_EQ(FindCommandInfo(info.Command), &info) << info.Command;
    EXPECT_NE(QString::fromLatin1(info.DisplayName), "") << info.Command;
  }
  // 21 to 529 lie inside the range checked above but have no entry, and 706 is one past its end. A
  // gap must give null, not a neighbouring entry.
  for (const int code : {smNone, -1, 21, 99, 300, 309, 364, 529, 706})
    EXPECT_EQ(FindCommandInfo(code), nullptr) << code;
  // An unknown code has an empty caption; asking for it is no error.
  EXPECT_EQ(CommandCaption(706), "");
}

TEST(CmdConst, CategoriesFormContiguousGroups)
{
  QStringList order;
  for (const TCommandInfo& info : CommandTable()) {
    const QString category = QString::fromLatin1(info.Category);
    // A category is added only when it differs from the last one added, so a run of equal entries
    // counts once. A sequence A, A, B, A fails at the fourth entry, because A is no longer last
    // but is already in the list.
    if (order.isEmpty() || order.last() != category) {
      EXPECT_FALSE(order.contains(category)) << category.toStdString();
      order << category;
    }
  }
  EXPECT_EQ(order, QStringList({"Navigation, no select", "Navigation, normal select", "Navigation, columnar select",
                                "Scrolling", "Standard actions", "Deleting text", "Inserting text", "Indents and Tabs",
                                "Selection modes", "Change case", "Text folding", "Bookmarks", "Markers", "Macros",
                                "Miscellaneous", "Search & Replace", "Block operations", "Tools"}));
}

TEST(CmdConst, NamedCodesCarryTheirTexts)
{
  const struct { int Code; int Expected; const char* Caption; const char* Category; const char* DisplayName; } cases[] = {
    // Page Left moves right, as its description says.
    {smPageLeft, 11, "Page Left", "Navigation, no select", "Move cursor right one page"},
    {smGotoXY, 17, "", "Navigation, no select", "Move cursor to specified position"},
    {smSelLeftUp, 120, "", "Navigation, normal select", "Move cursor and select left and up at line start"},
    {smColSelGotoXY, 217, "", "Navigation, columnar select", "Move cursor to specified position and column select"},
    {smCut, 302, "Cu&t", "Standard actions", "Cut selection to clipboard"},
    {smDeleteLastChar, 331, "Back Delete Char", "Deleting text", "Delete last char (i.e. backspace key)"},
    {smChar, 341, "", "Inserting text", "Insert a character at current position (Data = PChar)"},
    {smTitleCaseBlock, 368, "Selection Title Case", "Change case", "Title case to current selection"},
    {smToggleFolding, 532, "Toggle Folding", "Text folding", "Toggle Folding"},
    {smToggleBookmark9, 420, "Toggle Bookmark 9", "Bookmarks", "Toggle Bookmark 9"},
    {smJumpToMatchingBracket, 433, "Jump to matching bracket", "Markers", "Jump to matching bracket (change range side)"},
    {smMacroPlay, 573, "Play macro", "Macros", "Play macro"},
    {smPageSetup, 633, "Page Setup...", "Miscellaneous", "Page Setup dialog"},
    {smIncSearch, 550, "Incremental Search", "Search & Replace", "Incremental Search"},
    {smCopyPasteBelow, 625, "", "Block operations", "Block Copy & Paste below top of file"},
    {smAutoCorrectAll, 705, "Auto correct all words", "Tools", "Auto correct all words"},
  };
  for (const auto& c : cases) {
    // The number is spelled out in the row, so that changing a constant fails here even if the
    // table changes along with it.
    EXPECT_EQ(c.Code, c.Expected);
    EXPECT_EQ(CommandCaption(c.Code), QString::fromLatin1(c.Caption)) << c.Code;
    EXPECT_EQ(CommandCategory(c.Code), QString::fromLatin1(c.Category)) << c.Code;
    EXPECT_EQ(CommandDisplayName(c.Code), QString::fromLatin1(c.DisplayName)) << c.Code;
  }
}

} // namespace
} // namespace zn
