/*
 * Turns a TLexerMenu model into QMenu entries, recursing into submenus, and redraws them when the
 * model reports a change. TLexerMenuBinder owns the model and lends its address to the manager, so
 * its destructor has to withdraw it. Changes that arrive before a queued Render share that one
 * pass.
 */
#include "editor/znLexerMenu.h"
#include <QMenu>

namespace zn {

namespace {

// "&" marks a mnemonic in Qt captions; lexer names show it as it is.
QString MenuCaption(const QString& caption)
{
  QString text = caption;
  return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void AddItems(QMenu& menu, const std::vector<TLexerMenuItem>& items, TSyntaxManager& manager)
{
  for (const TLexerMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.Items.empty() || (item.Generated && item.Tag == -2)) {
      AddItems(*menu.addMenu(MenuCaption(item.Caption)), item.Items, manager);
    } else {
      QAction* action = menu.addAction(MenuCaption(item.Caption));
      action->setCheckable(item.Generated || item.Checked);
      action->setChecked(item.Checked);
      if (item.Generated) {
        // Copied out of the item because the model may be rebuilt before the click arrives.
        const int tag = item.Tag;
        TSyntaxManager* target = &manager;
        QObject::connect(action, &QAction::triggered, action, [target, tag] { target->MenuItemClick(tag); });
      } else if (item.OnClick) {
        QObject::connect(action, &QAction::triggered, action, item.OnClick);
      }
    }
  }
}

} // namespace

void RenderLexerMenu(QMenu& menu, const TLexerMenu& model, TSyntaxManager& manager)
{
  menu.clear();
  AddItems(menu, model.Items, manager);
}

TLexerMenuBinder::TLexerMenuBinder(QMenu* menu, TSyntaxManager* manager)
  : QObject(menu), FMenu(menu), FManager(manager)
{
  FModel.OnChanged = [this] {
    if (FQueued)
      return;
    FQueued = true;
    QMetaObject::invokeMethod(this, [this] { Render(); }, Qt::QueuedConnection);
  };
  if (manager)
    manager->SetLexersMenu(&FModel);
  Render();
}

TLexerMenuBinder::~TLexerMenuBinder()
{
  // Another model may have been set since; that one must stay.
  if (FManager && FManager->LexersMenu() == &FModel)
    FManager->SetLexersMenu(nullptr);
}

void TLexerMenuBinder::Render()
{
  // Cleared before drawing, so a change reported during the drawing queues a new pass.
  FQueued = false;
  if (FMenu && FManager)
    RenderLexerMenu(*FMenu, FModel, *FManager.Get());
}

} // namespace zn
