/*
 * Gives each test a freshly created, visible 400 by 300 editor, with short helpers that read its
 * text and add or remove option bits without touching the others.
 */
#pragma once
// A shown editor of a fixed size holding a given text, for the editor tests.
#include "editor/znSyntMemo.h"
#include "text/znMemoStrings.h"
#include <gtest/gtest.h>
#include <memory>

namespace zn {
inline std::ostream& operator<<(std::ostream& os, const TPoint& p) { return os << "(" << p.X << ", " << p.Y << ")"; }
} // namespace zn

namespace zn::test {

class MemoTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(400, 300);
    Memo->show();
  }
  void SetText(const QString& text)
  {
    Memo->SetText(text);
    // Loading a text must not count as an edit, so that undo afterwards covers only what the test
    // itself did.
    Memo->Lines().ClearUndo();
  }
  QString Text() const { return Memo->Text(); }
  QString Line(int i) const { return Memo->Lines().Get(i); }
  void AddOptions(TSyntaxMemoOptions o) { Memo->SetOptions(Memo->Options() | o); }
  void RemoveOptions(TSyntaxMemoOptions o) { Memo->SetOptions(Memo->Options() & ~o); }
  void AddOptionsEx(TSyntaxMemoOptionsEx o) { Memo->SetOptionsEx(Memo->OptionsEx() | o); }

  std::unique_ptr<TSyntaxMemo> Memo;
};

} // namespace zn::test
