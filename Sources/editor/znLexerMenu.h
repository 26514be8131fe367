#pragma once
// Shows a lexer library's menu model (TLexerMenu) in a QMenu and keeps it
// current: submenus for "::" levels, check marks, clicks that select.
#include "platform/znPersistent.h"
#include "syntax/znSyntManager.h"
#include <QObject>
#include <QPointer>

class QMenu;

namespace zn {

// Renders the whole model into menu (replacing its actions); clicks on
// generated items go to manager.MenuItemClick.
void RenderLexerMenu(QMenu& menu, const TLexerMenu& model, TSyntaxManager& manager);

// Gives manager a menu model of its own and renders it into menu whenever
// it changes. The rendering is queued: a click that changes the check marks
// must not delete the action that is still delivering it.
class TLexerMenuBinder : public QObject
{
  Q_OBJECT
public:
  TLexerMenuBinder(QMenu* menu, TSyntaxManager* manager);
  ~TLexerMenuBinder() override;
  TLexerMenu& Model() { return FModel; }
  // Renders now (the queued rendering does the same later).
  void Render();

private:
  QPointer<QMenu> FMenu;
  TComponentRef<TSyntaxManager> FManager;
  TLexerMenu FModel;
  bool FQueued = false;
};

} // namespace zn
