/*
 * Binds a menu to a syntax manager and checks that analyzers appear below the menu's own entry,
 * then triggers one and checks the manager's current lexer. Events are processed after each
 * change, before the menu is read again.
 */
#include "editor/znLexerMenu.h"
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace zn {
namespace {

QStringList Captions(const QMenu& menu)
{
  QStringList out;
  for (QAction* a : menu.actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + (a->isChecked() ? QStringLiteral("*") : QString());
  return out;
}

TEST(LexerMenu, RendersLevelsAndSelectsOnClick)
{
  TComponent form;
  auto* manager = new TSyntaxManager(&form);
  for (const char* name : {"Web::PHP", "web::HTML", "C&C++"})
    manager->AddAnalyzer()->SetLexerName(QString::fromLatin1(name));
  QMenu menu;
  menu.addAction(QStringLiteral("Own"));
  auto* binder = new TLexerMenuBinder(&menu, manager);
  // Puts the menu's own entry at the front of the model, so it stays above the separator.
  binder->Model().Items.insert(binder->Model().Items.begin(), {QStringLiteral("Own"), 0, false, false, {}, {}});
  manager->Changed();
  QCoreApplication::processEvents();
  EXPECT_EQ(Captions(menu), (QStringList{"Own", "-", "Plain Text*", "Web", "C&&C++"}));
  QMenu* web = menu.actions()[3]->menu();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(Captions(*web), (QStringList{"PHP", "HTML"}));

  int changes = 0;
  manager->OnLexerChanged = [&](TSyntaxManager*) { ++changes; };
  web->actions()[1]->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(manager->CurrentLexer(), manager->Items(1));
  EXPECT_EQ(changes, 1);
  // Fetched again, as the update may have rebuilt the submenu.
  web = menu.actions()[3]->menu();
  EXPECT_EQ(Captions(*web), (QStringList{"PHP", "HTML*"}));
}

} // namespace
} // namespace zn
