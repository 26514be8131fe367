/*
 * Checks how key presses become command codes and how the table behind that is edited and stored.
 * Presses go with their ticks into a TKeyQueue, and a TSyntKeyMapping compares the newest keys in
 * it with the keystrokes of its items, each of which is a sequence of one or more keys. Further
 * tests cover duplicate checks, the default table, the hexadecimal text form, component streaming
 * and editing through a callback. Most build their own mapping, so they can change it freely.
 */
#include "input/znKeyMap.h"
#include "platform/znComponentStream.h"
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

namespace zn {
namespace {

// A shortcut is one word with the key code in the low byte and the modifiers above it, so
// Ctrl('K') is 0x404B.
constexpr TShortCut Ctrl(uint8_t vk) { return MakeShortCut(vk, scCtrl); }
constexpr TShortCut Shift(uint8_t vk) { return MakeShortCut(vk, scShift); }

struct TPress
{
  TShortCut Key;
  uint32_t Tick;
};

// Every keystroke of an item as its display names.
QStringList StrokeNames(const TznCommandItem& item)
{
  // An item without keys gives an empty list. A sequence is one entry, such as "Ctrl+K · B", not
  // two.
  QStringList names;
  for (int k = 0; k < item.KeyStrokes()->Count(); ++k)
    names << item.KeyStrokes()->Items(k)->DisplayName();
  return names;
}

// Every keystroke of a mapping as (code, shortcut words).
std::vector<std::pair<int, std::vector<TShortCut>>> AllStrokes(const TSyntKeyMapping& mapping)
{
  // Items without keystrokes add nothing, and the order is that of the items. Comparing two
  // results therefore compares codes and keys, but not captions or the OptionalControlKeys flags.
  std::vector<std::pair<int, std::vector<TShortCut>>> all;
  for (int i = 0; i < mapping.Items()->Count(); ++i) {
    const TznCommandItem* item = mapping.Items()->Items(i);
    for (int k = 0; k < item->KeyStrokes()->Count(); ++k) {
      std::vector<TShortCut> keys;
      const TKeyDefs* defs = item->KeyStrokes()->Items(k)->KeyDefs();
      for (int d = 0; d < defs->Count(); ++d)
        keys.push_back(defs->Items(d)->ShortCut());
      all.emplace_back(item->Command(), keys);
    }
  }
  return all;
}

class KeyMapping : public ::testing::Test
{
protected:
  void SetUp() override { FMapping.LoadDefaults(); }

  // Plays the presses into a new queue. Assign takes over just the limits of FQueue, so no key
  // from an earlier call can become part of a match.
  int Run(std::initializer_list<TPress> presses)
  {
    TKeyQueue queue;
    queue.Assign(FQueue);
    for (const TPress& p : presses)
      queue.Add(p.Key, p.Tick);
    return FMapping.GetQueueCommand(queue);
  }

  TSyntKeyMapping FMapping;
  TKeyQueue FQueue;
};

TEST_F(KeyMapping, LongestMatchOfTheQueueTailWins)
{
  // With the flag set, Ctrl+K, Ctrl+B fits both the sequence and the single key Ctrl+B, and the
  // longer one wins. A gap of exactly 1000 ticks still counts and 1001 does not; then only the
  // last key is left to match. In the wrapping case the unsigned difference 0x10 - 0xFFFFFF00 is
  // 0x110, or 272 ticks, well inside the limit.
  const struct { std::vector<TPress> Presses; bool UseFirstControlKeys; int Expected; } cases[] = {
    {{{Ctrl('B'), 0}}, false, smDeleteBOL},
    {{{Ctrl('K'), 0}, {'B', 500}}, false, smMarkSelStart},
    {{{Ctrl('O'), 0}, {'C', 10}}, false, smColumnSelect},
    {{{Ctrl('K'), 0}}, false, smNone},
    // Older keys in front of the sequence play no part.
    {{{'X', 0}, {Ctrl('K'), 10}, {'B', 20}}, false, smMarkSelStart},
    // Later keys of a sequence need no modifiers only with the flag.
    {{{Ctrl('K'), 0}, {Ctrl('B'), 10}}, false, smDeleteBOL},
    {{{Ctrl('K'), 0}, {Ctrl('B'), 10}}, true, smMarkSelStart},
    {{{Ctrl('K'), 0}, {Shift('B'), 10}}, false, smNone},
    {{{Ctrl('K'), 0}, {Shift('B'), 10}}, true, smMarkSelStart},
    // The first key always needs its own modifiers.
    {{{'K', 0}, {'B', 10}}, true, smNone},
    // A pause beyond the interval starts afresh.
    {{{Ctrl('K'), 0}, {'B', 1001}}, false, smNone},
    {{{Ctrl('K'), 0}, {Ctrl('B'), 1001}}, true, smDeleteBOL},
    {{{Ctrl('K'), 0}, {'B', 1000}}, false, smMarkSelStart},
    // The tick count wraps.
    {{{Ctrl('K'), 0xFFFFFF00u}, {'B', 0x10}}, false, smMarkSelStart},
  };
  for (const auto& c : cases) {
    FMapping.SetUseFirstControlKeys(c.UseFirstControlKeys);
    TKeyQueue queue;
    // Holds back the last key, so that it can first be asked about and then really be added.
    for (size_t i = 0; i + 1 < c.Presses.size(); ++i)
      queue.Add(c.Presses[i].Key, c.Presses[i].Tick);
    const TPress last = c.Presses.back();
    // Asking ahead answers what pressing the key will run, and keeps the queue.
    const int count = queue.Count();
    EXPECT_EQ(FMapping.GetQueueCommand(queue, last.Key, last.Tick), c.Expected);
    EXPECT_EQ(queue.Count(), count);
    // The same key at the same tick now enters the queue, and both forms of the call must agree.
    queue.Add(last.Key, last.Tick);
    EXPECT_EQ(FMapping.GetQueueCommand(queue), c.Expected)
      << c.Presses.size() << " keys, last " << last.Key << ", flag " << c.UseFirstControlKeys;
  }
}

TEST_F(KeyMapping, QueueLimitsDecideWhatCanMatch)
{
  // An interval of zero switches the time limit off, so even a gap of 100000 ticks keeps the
  // sequence together.
  FQueue.SetMaxInterval(0);
  EXPECT_EQ(Run({{Ctrl('K'), 0}, {'B', 100000}}), smMarkSelStart);
  // With room for one key, B pushes Ctrl+K out before the lookup. The interval set above stays
  // zero, so time is not the cause.
  FQueue.SetMaxQueueSize(1);
  EXPECT_EQ(Run({{Ctrl('K'), 0}, {'B', 1}}), smNone);
  TKeyQueue queue;
  queue.Assign(FQueue);
  queue.Add(Ctrl('K'), 0);
  // Asking ahead must obey the size limit as well: the queue still holds Ctrl+K, but the pending B
  // would take its place.
  EXPECT_EQ(FMapping.GetQueueCommand(queue, 'B', 1), smNone);
  EXPECT_EQ(Run({{'X', 0}, {Ctrl('B'), 1}}), smDeleteBOL);
}

TEST(KeyQueue, KeepsTheMostRecentKeysFirst)
{
  TKeyQueue queue;
  // The queue holds three keys by default, so of 1 to 5 the keys 5, 4 and 3 remain, with the
  // newest at index 0. Each key doubles as its own tick, which makes the last tick 5.
  for (TShortCut key = 1; key <= 5; ++key)
    queue.Add(key, key);
  ASSERT_EQ(queue.Count(), 3);
  EXPECT_EQ(queue.Keys(0), 5);
  EXPECT_EQ(queue.Keys(2), 3);
  EXPECT_EQ(queue.LastTick(), 5u);
  EXPECT_THROW(queue.Keys(3), EListError);

  // A refused size must leave the old one in force.
  try {
    queue.SetMaxQueueSize(0);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "MaxQueueSize should be greater 1");
  }
  EXPECT_EQ(queue.MaxQueueSize(), 3);
  // Shrinking trims at once and drops the oldest keys.
  queue.SetMaxQueueSize(1);
  ASSERT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.Keys(0), 5);

  // Starts with other limits and a key of its own, to show that Assign replaces the limits but
  // neither copies nor clears keys.
  TKeyQueue copy;
  copy.Add(9, 0);
  copy.SetMaxInterval(0);
  copy.Assign(queue);
  EXPECT_EQ(copy.MaxQueueSize(), 1);
  EXPECT_EQ(copy.MaxInterval(), 1000u);
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.Keys(0), 9);
}

TEST(KeyMappingItems, OptionalControlKeysAndTiesBetweenItems)
{
  TSyntKeyMapping mapping;
  // Two items with the same key are allowed until CheckDuplicates is called; a lookup answers with
  // the one that comes first in the list.
  TznCommandItem* first = mapping.AddCommand(10, "", "", "First", Ctrl('Q'));
  mapping.AddCommand(20, "", "", "Second", Ctrl('Q'));
  TznCommandItem* loose = mapping.AddCommand(30, "", "", "Loose", 'W');
  // The flag lets this key match with any modifiers, so Shift+Ctrl+Alt+W below finds the item
  // defined as plain W.
  loose->KeyStrokes()->Items(0)->KeyDefs()->Items(0)->SetOptionalControlKeys(true);

  TKeyQueue queue;
  queue.Add(Ctrl('Q'), 0);
  EXPECT_EQ(mapping.FindCommandItem(queue), first);
  queue.Add(MakeShortCut('W', scShift | scCtrl | scAlt), 1);
  EXPECT_EQ(mapping.GetQueueCommand(queue), 30);

  try {
    mapping.CheckDuplicates();
    ADD_FAILURE() << "no error";
  } catch (const EDuplicateKeyStroke& e) {
    // Between two items the later one is reported, with the index of its own keystroke.
    EXPECT_EQ(e.Item()->Command(), 20);
    EXPECT_EQ(e.KeyStrokeIndex(), 0);
    EXPECT_EQ(e.Message(), "Command \"Second\" has duplicated keystroke \"Ctrl+Q\"");
  }
}

// A keystroke that is only the start of a longer one is no duplicate, and neither is one that
// differs just in its OptionalControlKeys flag.
TEST(KeyMappingItems, DuplicatesAreIdenticalKeystrokesOnly)
{
  TSyntKeyMapping mapping;
  mapping.AddCommand(1, "", "", "Prefix", Ctrl('K'));
  mapping.AddCommand(2, "", "", "Sequence", KeySequence(Ctrl('K'), 'B'));
  TznCommandItem* loose = mapping.AddCommand(3, "", "", "Loose", Ctrl('K'));
  loose->KeyStrokes()->Items(0)->KeyDefs()->Items(0)->SetOptionalControlKeys(true);
  EXPECT_NO_THROW(mapping.CheckDuplicates());

  TznCommandItem* twice = mapping.AddCommand(4, "", "", "Twice", Ctrl('J'), Ctrl('L'));
  // The item now has Ctrl+J at index 0 and again at index 2. A repeat inside one item counts too,
  // and here the index reported is that of the first of the pair.
  twice->KeyStrokes()->Add()->KeyDefs()->Add(Ctrl('J'));
  try {
    mapping.CheckDuplicates();
    ADD_FAILURE() << "no error";
  } catch (const EDuplicateKeyStroke& e) {
    EXPECT_EQ(e.Item(), twice);
    EXPECT_EQ(e.KeyStrokeIndex(), 0);
  }
}

TEST(KeyMappingItems, LongSequencesMatchWhenTheQueueHoldsThem)
{
  TSyntKeyMapping mapping;
  // A shortcut of 0 creates no keystroke, so the one added here is the item's only one.
  TKeyDefs* defs = mapping.AddCommand(1, "", "", "Long", 0)->KeyStrokes()->Add()->KeyDefs();
  for (int i = 0; i < 20; ++i)
    defs->Add(MakeShortCut(uint8_t('A' + i)));
  TKeyQueue queue;
  queue.SetMaxQueueSize(20);
  // Queues A to S, 19 of the 20 keys; the last one, T, is passed to the lookup.
  for (int i = 0; i < 19; ++i)
    queue.Add(MakeShortCut(uint8_t('A' + i)), 0);
  EXPECT_EQ(mapping.GetQueueCommand(queue, MakeShortCut('A' + 19), 0), 1);
  EXPECT_EQ(mapping.GetQueueCommand(queue, MakeShortCut('A'), 0), 0);
  // The sequence needs 20 places including the pending key, so a limit of 19 can never hold it.
  queue.SetMaxQueueSize(19);
  EXPECT_EQ(mapping.GetQueueCommand(queue, MakeShortCut('A' + 19), 0), 0);
}

TEST(KeyMappingItems, LookupByCodeFollowsChanges)
{
  TSyntKeyMapping mapping;
  TznCommandItem* a = mapping.AddCommand(5, "", "", "A", 0);
  TznCommandItem* b = mapping.AddCommand(7, "", "", "B", 0);
  mapping.AddCommand(5, "", "", "Second five", 0);
  // Two items have code 5, and the first in the list answers.
  EXPECT_EQ(mapping.ItemByCommand(5), a);
  EXPECT_EQ(mapping.ItemByCommand(6), nullptr);

  TznCommandItems* items = mapping.Items();
  // The lookups below run inside the update, so a changed code or a deleted item must show at once
  // and not wait for EndUpdate.
  items->BeginUpdate();
  b->SetCommand(9);
  EXPECT_EQ(mapping.ItemByCommand(9), b);
  EXPECT_EQ(mapping.ItemByCommand(7), nullptr);
  items->Delete(a->Index());
  // With the first item gone, the next one with the same code takes over.
  EXPECT_EQ(mapping.ItemByCommand(5)->DisplayName(), "Second five");
  items->EndUpdate();
}

TEST(KeyMappingItems, PrimaryShortCutAndExecuteHook)
{
  TSyntKeyMapping mapping;
  TznCommandItem* item = mapping.AddCommand(1, "", "", "", KeySequence(Ctrl('K'), 'B'), 'X');
  // The primary shortcut is the first key of the first keystroke: Ctrl+K, not the whole sequence
  // and not the second keystroke X.
  EXPECT_EQ(item->PrimaryShortCut(), Ctrl('K'));
  EXPECT_EQ(mapping.AddCommand(2, "", "", "", 0)->PrimaryShortCut(), scNone);

  // Without a hook nothing is handled, whatever the arguments are.
  EXPECT_FALSE(mapping.ExecuteCommand(nullptr, 1, nullptr));
  std::vector<int> seen;
  int data = 0;
  // The hook gets handled as false, and what it leaves there is the result of the call. Command 1
  // is seen but not taken, so the call returns false; command 2 returns true.
  mapping.OnExecuteCommand = [&](QObject* sender, int command, void* d, bool& handled) {
    EXPECT_EQ(sender, &mapping);
    EXPECT_EQ(d, &data);
    EXPECT_FALSE(handled);
    seen.push_back(command);
    handled = command == 2;
  };
  EXPECT_FALSE(mapping.ExecuteCommand(&mapping, 1, &data));
  EXPECT_TRUE(mapping.ExecuteCommand(&mapping, 2, &data));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(DefaultKeyMapping, HoldsTheCommandTableWithItsKeys)
{
  TSyntKeyMapping mapping;
  mapping.LoadDefaults();
  const auto table = CommandTable();
  // Checked with ASSERT because the loop below indexes both the items and the table up to this
  // count.
  ASSERT_EQ(mapping.Items()->Count(), 200);
  QSet<int> notCustomizable;
  for (int i = 0; i < 200; ++i) {
    const TznCommandItem* item = mapping.Items()->Items(i);
    EXPECT_EQ(item->Command(), table[size_t(i)].Command);
    EXPECT_EQ(item->Caption(), QString::fromLatin1(table[size_t(i)].Caption));
    EXPECT_EQ(item->Category(), QString::fromLatin1(table[size_t(i)].Category));
    EXPECT_EQ(item->DisplayName(), QString::fromLatin1(table[size_t(i)].DisplayName));
    // Items that the user may not customize must come without keys.
    if (!item->Customizable()) {
      notCustomizable.insert(item->Command());
      EXPECT_EQ(item->KeyStrokes()->Count(), 0);
    }
  }
  EXPECT_EQ(notCustomizable, (QSet<int>{17, 117, 217, 341, 342}));
  EXPECT_NO_THROW(mapping.CheckDuplicates());

  // Samples with one keystroke, with two and with none. An empty list means that the command
  // exists but has no key by default.
  const struct { int Code; QStringList Strokes; } cases[] = {
    {smMarkSelStart, {QStringLiteral(u"Ctrl+K \u00B7 B")}},
    {smCopy, {"Ctrl+C", "Ctrl+Ins"}},
    {smUndo, {"Ctrl+Z", "Alt+BkSp"}},
    {smToggleCollapseNearest, {"Ctrl+="}},
    {smJumpToMatchingBracket, {"Ctrl+["}},
    {smSelCharacter, {"Ctrl+."}},
    {smColSelLastChar, {"Shift+Alt+End"}},
    {smColSelFirstChar, {}},
    {smColSelEditorBottom, {"Shift+Ctrl+Alt+End"}},
    {smSearchAgain, {"F3"}},
    {smGotoBookmark3, {"Ctrl+3"}},
    {smToggleBookmark0, {"Shift+Ctrl+0"}},
    {smSwapMarker, {"Shift+Alt+Home"}},
    {smCodeParams, {"Shift+Ctrl+Space"}},
    {smDeleteEOL, {}},
    {smAutoCorrectAll, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(c.Code)), c.Strokes) << c.Code;

  // The total catches a keystroke lost or added in a command that the samples above do not name.
  EXPECT_EQ(AllStrokes(mapping).size(), 111u);
}

TEST(DefaultKeyMapping, IsOneSharedFilledMapping)
{
  TSyntKeyMapping* mapping = DefaultKeyMapping();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(DefaultKeyMapping(), mapping);
  EXPECT_EQ(mapping->Items()->Count(), 200);
  EXPECT_FALSE(mapping->UseFirstControlKeys());
}

TEST(KeyMappingAsString, RoundTripKeepsKeysAndDropsOptionalFlags)
{
  TSyntKeyMapping source;
  source.LoadDefaults();
  // This command has no default keys, so the new keystroke is at index 0. The next line adds L to
  // it, which makes the sequence Ctrl+K, L.
  source.ItemByCommand(smDeleteEOL)->KeyStrokes()->Add()->KeyDefs()->Add(Ctrl('K'))->SetOptionalControlKeys(true);
  source.ItemByCommand(smDeleteEOL)->KeyStrokes()->Items(0)->KeyDefs()->Add('L');
  // Removes Ctrl+C and keeps Ctrl+Ins, so the text has to carry a removal as well as an addition.
  source.ItemByCommand(smCopy)->KeyStrokes()->Delete(0);
  const QString text = source.AsString();
  EXPECT_EQ(text, text.toUpper());

  TSyntKeyMapping target;
  target.LoadDefaults();
  // Empties the target first, so that the keys compared below can only come from the text.
  for (int i = 0; i < target.Items()->Count(); ++i)
    target.Items()->Items(i)->KeyStrokes()->Clear();
  // Reading accepts lower-case digits, although writing gives upper-case ones.
  target.SetAsString(text.toLower());
  EXPECT_EQ(AllStrokes(target), AllStrokes(source));
  EXPECT_FALSE(target.ItemByCommand(smDeleteEOL)->KeyStrokes()->Items(0)->KeyDefs()->Items(0)->OptionalControlKeys());
  EXPECT_EQ(target.AsString(), text);
}

TEST(KeyMappingAsString, RecordLayout)
{
  TSyntKeyMapping mapping;
  // An item with code 0 is left out of the text, even though it has a key.
  mapping.AddCommand(0, "", "", "Not a command", 'A');
  EXPECT_EQ(mapping.AsString(), "");
  // Each number takes four bytes with the lowest first, so code 0x102 becomes 02010000.
  mapping.AddCommand(0x102, "", "", "", KeySequence(Ctrl('K'), 'B'));
  // code, 1 keystroke, 2 keys, Ctrl+K (0x404B), B (0x42)
  EXPECT_EQ(mapping.AsString(), "02010000" "01000000" "02000000" "4B400000" "42000000");
}

TEST(KeyMappingAsString, BadTextChangesOnlyWhatWasReadWhole)
{
  TSyntKeyMapping mapping;
  mapping.AddCommand(1, "", "", "", 'A');
  mapping.AddCommand(2, "", "", "", 'B');
  const QString one = "01000000" "01000000" "01000000" "58000000";     // 1: X
  const QString two = "02000000" "01000000" "01000000" "59000000";     // 2: Y
  const QString unknown = "63000000" "01000000" "01000000" "5A000000"; // 99: Z

  // An empty text and a single digit hold no complete pair, so there is nothing to read and the
  // keys stay.
  for (const QString& nothing : {QString(), QString("0")}) {
    mapping.SetAsString(nothing);
    EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(1)), QStringList{"A"});
  }
  // Decoding stops at the first pair that is not hexadecimal.
  mapping.SetAsString(unknown + one + "G0" + two);
  // The record for the unknown code 99 is read past without creating an item, so the record after
  // it still reaches command 1. The one behind "G0" is never decoded, and command 2 keeps B.
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(1)), QStringList{"X"});
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(2)), QStringList{"B"});
  EXPECT_EQ(mapping.ItemByCommand(99), nullptr);

  // A record cut short: the ones before it stay, its item keeps its keys.
  EXPECT_THROW(mapping.SetAsString(two + one.left(one.size() - 2)), EStreamError);
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(2)), QStringList{"Y"});
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(1)), QStringList{"X"});
  // A huge count ends at the end of the data.
  EXPECT_THROW(mapping.SetAsString("01000000" "FFFFFF7F" "FFFFFF7F"), EStreamError);
}

TEST(KeyMappingPersistence, LegacyKeyInfoAppendsDefaultsAndReplacesKeys)
{
  TSyntKeyMapping mapping;
  // The values come in threes: a code and two keystrokes, where 0 means none. The first three give
  // smDeleteBOL two keystrokes, 9999 is unknown and is skipped together with its A, and smCopy
  // loses its keys. Commands not named, such as smPaste, keep their defaults.
  mapping.ReadKeyInfo({smDeleteBOL, KeySequence(Ctrl('Q'), 'Y'), 'Z', 9999, 'A', 0, smCopy, 0, 0});
  ASSERT_EQ(mapping.Items()->Count(), 200);
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(smDeleteBOL)), (QStringList{QStringLiteral(u"Ctrl+Q \u00B7 Y"), "Z"}));
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(smCopy)), QStringList{});
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(smPaste)), (QStringList{"Ctrl+V", "Shift+Ins"}));

  // In the stream a two-key sequence is one number: 4341841 is 0x00424051, with Ctrl+Q (0x4051) in
  // the low word and B (0x42) in the high word.
  TSyntKeyMapping read;
  ReadComponentText("object SyntKeyMapping1: TSyntKeyMapping\r\n"
                    "  KeyInfo = (\r\n    335\r\n    4341841\r\n    0)\r\n"
                    "end\r\n",
                    read);
  ASSERT_EQ(read.Items()->Count(), 200);
  EXPECT_EQ(StrokeNames(*read.ItemByCommand(smDeleteBOL)), QStringList{QStringLiteral(u"Ctrl+Q \u00B7 B")});
  // KeyInfo is understood when read but is not written again.
  EXPECT_FALSE(WriteComponentText(read).contains("KeyInfo"));
  TSyntKeyMapping bad;
  EXPECT_THROW(ReadComponentText("object M: TSyntKeyMapping\r\n  KeyInfo = (\r\n    'x')\r\nend\r\n", bad),
               EReadError);
  // The failed read must not leave the default items behind.
  EXPECT_EQ(bad.Items()->Count(), 0);
}

TEST(KeyMappingPersistence, ComponentStreamKeepsItemsAndKeys)
{
  TSyntKeyMapping source;
  source.setObjectName("SyntKeyMapping1");
  source.SetUseFirstControlKeys(true);
  TznCommandItem* item = source.AddCommand(377, "Selection modes", "Mark", "Marks the beginning", KeySequence(Ctrl('K'), 'B'));
  // The component stream keeps this flag, unlike the text form.
  item->KeyStrokes()->Items(0)->KeyDefs()->Items(1)->SetOptionalControlKeys(true);
  // A shortcut of -1 makes the item not customizable, and the stream must preserve that.
  source.AddCommand(17, "Navigation", "", "Goto", -1);
  const QByteArray text = WriteComponentText(source);
  EXPECT_FALSE(text.contains("AsString")) << text.constData();

  TSyntKeyMapping target;
  ReadComponentText(text, target);
  EXPECT_TRUE(target.UseFirstControlKeys());
  EXPECT_EQ(AllStrokes(target), AllStrokes(source));
  ASSERT_EQ(target.Items()->Count(), 2);
  const TznCommandItem* read = target.Items()->Items(0);
  EXPECT_EQ(read->Caption(), "Mark");
  EXPECT_EQ(read->Category(), "Selection modes");
  EXPECT_EQ(read->DisplayName(), "Marks the beginning");
  EXPECT_TRUE(read->KeyStrokes()->Items(0)->KeyDefs()->Items(1)->OptionalControlKeys());
  EXPECT_FALSE(target.Items()->Items(1)->Customizable());
}

TEST(KeyMappingCustomize, EditsACopyAndAssignsItBackOnOk)
{
  TSyntKeyMapping mapping;
  mapping.AddCommand(1, "", "", "One", 'A');
  // With no editor installed there is nothing to show, and the call reports that nothing was
  // changed.
  EXPECT_FALSE(mapping.Customize());

  bool confirm = false;
  // The callback changes only the copy, and its result decides whether the copy is assigned back.
  // It reads confirm by reference, so one callback serves both the refused and the accepted run.
  SetKeyMappingEditor([&](TSyntKeyMapping& copy, bool designTime) {
    EXPECT_NE(&copy, &mapping);
    EXPECT_FALSE(designTime);
    copy.ItemByCommand(1)->KeyStrokes()->Items(0)->KeyDefs()->Items(0)->SetShortCut('B');
    copy.SetUseFirstControlKeys(true);
    return confirm;
  });
  EXPECT_FALSE(mapping.Customize());
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(1)), QStringList{"A"});
  EXPECT_FALSE(mapping.UseFirstControlKeys());

  confirm = true;
  EXPECT_TRUE(mapping.Customize());
  EXPECT_EQ(StrokeNames(*mapping.ItemByCommand(1)), QStringList{"B"});
  EXPECT_TRUE(mapping.UseFirstControlKeys());
  EXPECT_EQ(mapping.ItemByCommand(1)->DisplayName(), "One");
  // The callback is stored outside this test and refers to its local variables, so it has to be
  // removed before they go out of scope.
  SetKeyMappingEditor(nullptr);
}

} // namespace
} // namespace zn
