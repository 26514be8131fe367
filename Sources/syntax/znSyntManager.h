#pragma once
// The lexer library: one file that holds any number of lexers, the
// component that owns them (TSyntaxManager), the lexers living in it
// (TLibSyntAnalyzer), and the shared style file (TSyntStyles, ".zns").
#include "platform/znLoadable.h"
#include "syntax/znSyntAnal.h"
#include <QString>
#include <functional>
#include <vector>

namespace zn {

class TSyntaxManager;

// The lexer menu as data, rendered by the GUI (znLexerMenu). The manager
// regenerates its own items (Generated, or Tag -2 for separators and
// submenus) and leaves any others alone. Tags of generated items: -1 the
// plain-text item, -2 separators and submenus, i >= 0 the i-th library
// lexer.
struct TLexerMenuItem
{
  QString Caption; // "-" for a separator
  int Tag = 0;
  bool Checked = false;
  bool Generated = false;
  std::vector<TLexerMenuItem> Items; // a submenu when not empty
  // Click of an item the manager did not generate.
  std::function<void()> OnClick;

  bool IsSeparator() const { return Caption == QLatin1String("-"); }
};

struct TLexerMenu
{
  std::vector<TLexerMenuItem> Items;
  // Told after the manager changed the items or their check marks.
  std::function<void()> OnChanged;
};

// A lexer that belongs to a library. Invariant: when FManager is set, this
// lexer is in FManager's list exactly once.
class TLibSyntAnalyzer : public TSyntAnalyzer
{
  Q_OBJECT
public:
  // Created with a manager as owner, the lexer is owned by the manager's
  // owner (by the manager itself when that has none); the parent is set
  // separately (SetParentComponent).
  Q_INVOKABLE explicit TLibSyntAnalyzer(zn::TComponent* owner = nullptr);
  ~TLibSyntAnalyzer() override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // Moves the lexer into manager's list (out of a previous one's).
  void SetParentComponent(TComponent* parent) override;
  TSyntaxManager* Manager() const { return FManager; }

  // Reports any error in a "Lexer loading error" box instead of passing it
  // on; what was read stays.
  void LoadFromStream(TStream& stream) override;

private:
  friend class TSyntaxManager;
  TSyntaxManager* FManager = nullptr;
};

class TSyntaxManager : public TLoadableComponent
{
  Q_OBJECT
  // The menu settings are no part of library files (they were stored only
  // in form streams, which this program does not have).
  Q_PROPERTY(QString MenuPlainText READ MenuPlainText WRITE SetMenuPlainText STORED false)

public:
  using TNotifyEvent = std::function<void(TSyntaxManager* Sender)>;
  // Runs the lexer library dialog; installed by the dialogs layer.
  using TCustomizeHook = std::function<void(TSyntaxManager* Manager)>;
  static TCustomizeHook CustomizeHook;

  Q_INVOKABLE explicit TSyntaxManager(zn::TComponent* owner = nullptr);
  ~TSyntaxManager() override;

  int Count() const { return int(FList.size()); }
  TLibSyntAnalyzer* Items(int index) const;
  int IndexOf(const TSyntAnalyzer* lexer) const;

  // A new lexer named "SyntAnal<n>" with the smallest free n, in this
  // library.
  TLibSyntAnalyzer* AddAnalyzer();
  // Destroys every library lexer.
  void Clear();
  void Move(int curIndex, int newIndex);

  // The lexer for a file: filterIndex 0 picks the first lexer listing the
  // extension, k >= 1 the k-th lexer of the open filter.
  TSyntAnalyzer* FindAnalyzer(const QString& fileName, int filterIndex = 0) const;
  // "All files (*.*)|*.*" and one "|Name (*.a;*.b)|*.a;*.b" per lexer.
  QString GetFilter() const;
  // The lexer's 1-based entry in GetFilter (after "All files"); the count
  // of entries plus 1 for a lexer that has none.
  int GetFilterIndex(const TSyntAnalyzer* lexer) const;

  TSyntAnalyzer* CurrentLexer() const { return FCurrentLexer; }
  // Accepts null or a lexer of this library; anything else is ignored.
  void SetCurrentLexer(TSyntAnalyzer* lexer);
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  TLexerMenu* LexersMenu() const { return FLexersMenu; }
  void SetLexersMenu(TLexerMenu* menu);
  const QString& MenuPlainText() const { return FMenuPlainText; }
  void SetMenuPlainText(const QString& text);
  // What a click on a generated menu item does.
  void MenuItemClick(int tag);

  // The library changed: rebuild the menu, fire OnChange.
  void Changed();
  void Customize();

  void LoadFromFile(const QString& fileName) override;
  void SaveToFile(const QString& fileName) override;
  void OnReadError(const QString& error, bool& handled) override;

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

  TNotifyEvent OnLexerChanged;
  TNotifyEvent OnChange;

protected:
  void BeforeRead(TReadOptions& options) override;

private:
  friend class TLibSyntAnalyzer;
  void Attach(TLibSyntAnalyzer* lexer);
  void Detach(TLibSyntAnalyzer* lexer);
  std::vector<TLibSyntAnalyzer*> EligibleLexers() const;
  void RebuildMenu();
  void UpdateChecks();

  std::vector<TLibSyntAnalyzer*> FList;
  TSyntAnalyzer* FCurrentLexer = nullptr;
  bool FModified = false;
  TLexerMenu* FLexersMenu = nullptr;
  QString FMenuPlainText = QStringLiteral("Plain Text");
  QString FLastReadLexer; // name of the last lexer created by the running load
};

// A free-standing list of styles, the ".zns" file.
class TSyntStyles : public TLoadableComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::TStylesCollection* Styles READ Styles STORED true)

public:
  Q_INVOKABLE explicit TSyntStyles(zn::TComponent* owner = nullptr);
  ~TSyntStyles() override;
  TStylesCollection* Styles() const { return FStyles.get(); }

private:
  std::unique_ptr<TStylesCollection> FStyles;
};

// Makes the library classes and the list types of lexers known to the
// component-stream reader; called by the constructors here, harmless to
// call again.
void RegisterLexerLibraryClasses();

// The extensions of an Extentions text, split at white space.
QStringList SplitExtentions(const QString& extentions);

} // namespace zn
