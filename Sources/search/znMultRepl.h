#pragma once
// Multi-replace: named groups of find-and-replace rules (znMultReplItems.h)
// that run on an editor's text or selection in one step, from a shortcut
// in the editor, a menu, or the selection dialog. The groups are stored as
// the text form of a component stream (".mrt").
#include "editor/znSyntMemoPlugins.h"
#include "search/znMultReplItems.h"
#include <functional>
#include <memory>

namespace zn {

class TznMultiReplace : public TSyntMemoPlugin, public IKeyMouseHandler
{
  Q_OBJECT
  Q_PROPERTY(zn::TznReplaceGroups* Items READ Items STORED true)

public:
  Q_INVOKABLE explicit TznMultiReplace(zn::TComponent* owner = nullptr);
  ~TznMultiReplace() override;

  TznReplaceGroups* Items() const { return FItems.get(); }

  // The editor dialog on a copy; OK assigns it back.
  bool Customize();
  // The selection dialog by category; runs the chosen group.
  bool SelectAndExecute(TCustomSyntaxMemo* memo);
  // Errors while loading are shown, not raised; the groups read before
  // the error stay.
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName) const;
  QByteArray SaveToText() const;
  // Reads the text form into this component; raises on damage (what was
  // read up to it stays).
  void LoadFromText(const QByteArray& text);
  void Assign(const TPersistent& source) override;

  // -- the plug-in's key hook: a group bound to the key that can run now
  bool HandleKey(quint16 Key) override;
  bool HandleMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { return false; }
  void GetCursor(int, int, Qt::KeyboardModifiers, Qt::CursorShape&) override {}

private:
  std::unique_ptr<TznReplaceGroups> FItems;
};

// The dialogs the dialogs layer installs: the editor dialog edits a copy
// and answers OK; the selection dialog answers the group to run or null.
using TMultiReplaceEditDialog = std::function<bool(TznMultiReplace& Copy)>;
using TMultiReplaceSelectDialog = std::function<TznReplaceGroup*(TznMultiReplace& Source, TCustomSyntaxMemo* Memo)>;
void SetMultiReplaceDialogs(TMultiReplaceEditDialog edit, TMultiReplaceSelectDialog select);

} // namespace zn
