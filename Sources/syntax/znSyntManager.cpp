/*
 * Keeps a library of lexers that loads and saves as one file, and offers it as a menu, a file
 * dialog filter and a lookup by extension. FList holds plain pointers in library order:
 * SetParentComponent puts a lexer in through Attach, and its destructor takes it out through
 * Detach. FindAnalyzer, GetFilter and GetFilterIndex number lexers by EligibleLexers, so their
 * indexes agree. Menu tags are positions in FList instead, so Changed has to run after the order
 * or content changes; AddAnalyzer and Move leave that call to the caller.
 */
#include "syntax/znSyntManager.h"
#include "platform/znErrors.h"
#include "text/znMemoStrings.h"
#include "text/znWideStringList.h"
#include <algorithm>

namespace zn {

void RegisterLexerLibraryClasses()
{
  static const bool done = [] {
    // Properties typed as the base list may hold a text buffer, whose lines
    // stream as UTF-8.
    TStringListStreamer lists = StringListStreamer<TWideStrings>();
    // The pointer arrives as void* and has to go back to TWideStrings, the registered type, before
    // dynamic_cast can look for a text buffer.
    lists.NarrowLines = [](const void* p) -> std::optional<QByteArrayList> {
      if (auto* memo = dynamic_cast<const TSyntMemoStrings*>(static_cast<const TWideStrings*>(p)))
        return memo->StreamedLines();
      return std::nullopt;
    };
    lists.SetNarrowLines = [](void* p, const QByteArrayList& lines) {
      auto* list = static_cast<TWideStrings*>(p);
      if (auto* memo = dynamic_cast<TSyntMemoStrings*>(list))
        memo->ReadStreamedLines(lines);
      else
        list->ReadStringsProperty(lines);
    };
    RegisterStringListType(QMetaType::fromType<TWideStrings*>(), std::move(lists));
    RegisterStringListClass<TWideStringList>();
    RegisterStringListClass<TSyntMemoStrings>();
    RegisterComponentClass<TSyntAnalyzer>();
    RegisterComponentClass<TLibSyntAnalyzer>();
    RegisterComponentClass<TSyntaxManager>();
    RegisterComponentClass<TSyntStyles>();
    return true;
  }();
  (void)done;
}

QStringList SplitExtentions(const QString& extentions)
{
  QStringList parts;
  QString part;
  for (const QChar c : extentions) {
    if (c.isSpace()) {
      if (!part.isEmpty())
        parts << part;
      part.clear();
    } else {
      part += c;
    }
  }
  // An extension at the very end has no space after it to trigger the append in the loop.
  if (!part.isEmpty())
    parts << part;
  return parts;
}

namespace {

// The extension after the last dot of the file name part, without the dot.
QString FileExtension(const QString& fileName)
{
  // A dot before the last slash belongs to a directory: in "/a.b/make" the slash is at 4 and the
  // dot at 2, so the result is empty.
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? fileName.mid(dot + 1) : QString();
}

// The part of a lexer name after its last "::".
QString ShortLexerName(const QString& name)
{
  const qsizetype sep = name.lastIndexOf(QLatin1String("::"));
  return sep < 0 ? name : name.mid(sep + 2);
}

TComponent* LibraryOwner(TComponent* owner)
{
  if (auto* manager = qobject_cast<TSyntaxManager*>(owner))
    return manager->Owner() ? manager->Owner() : manager;
  return owner;
}

QString UnusedName(const TComponent* owner, const QString& base)
{
  // Freed numbers are used again: with SyntAnal1 and SyntAnal3 present the result is SyntAnal2.
  // Without an owner nothing can clash.
  for (int n = 1;; ++n) {
    const QString name = base + QString::number(n);
    if (!owner || !owner->FindComponent(name))
      return name;
  }
}

} // namespace

// ---- TLibSyntAnalyzer

TLibSyntAnalyzer::TLibSyntAnalyzer(TComponent* owner) : TSyntAnalyzer(LibraryOwner(owner))
{
  RegisterLexerLibraryClasses();
}

// Detaching here keeps FList and FCurrentLexer free of dangling pointers, and it is what makes the
// manager's delete loops end.
TLibSyntAnalyzer::~TLibSyntAnalyzer()
{
  if (FManager)
    FManager->Detach(this);
}

TComponent* TLibSyntAnalyzer::GetParentComponent() const { return FManager; }

// A null parent, or one that is not a manager, just takes the lexer out of its library. Setting
// the same manager again returns early, which keeps the lexer's place in the list.
void TLibSyntAnalyzer::SetParentComponent(TComponent* parent)
{
  auto* manager = qobject_cast<TSyntaxManager*>(parent);
  if (manager == FManager)
    return;
  // Detach has to come first: it ends by setting FManager to null, which would undo Attach.
  if (FManager)
    FManager->Detach(this);
  if (manager)
    manager->Attach(this);
}

void TLibSyntAnalyzer::LoadFromStream(TStream& stream)
{
  QString message;
  try {
    TSyntAnalyzer::LoadFromStream(stream);
    return;
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  }
  MessageDlg(QStringLiteral("Error occurs during loading lexer \"%1\". Error:\r\n%2").arg(LexerName(), message),
             mtError, mbOK, QStringLiteral("Lexer loading error"));
}

// ---- TSyntaxManager

TSyntaxManager::TCustomizeHook TSyntaxManager::CustomizeHook;

TSyntaxManager::TSyntaxManager(TComponent* owner) : TLoadableComponent(owner) { RegisterLexerLibraryClasses(); }

TSyntaxManager::~TSyntaxManager()
{
  // The lexers are the library's content even when the owner holds them.
  OnChange = nullptr;
  OnLexerChanged = nullptr;
  // Deleting the current lexer runs UpdateChecks; without a menu that returns at once, so the
  // menu's OnChanged is not called during destruction.
  FLexersMenu = nullptr;
  while (!FList.empty())
    delete FList.front();
}

TLibSyntAnalyzer* TSyntaxManager::Items(int index) const
{
  if (index < 0 || index >= Count())
    throw EListError(Exception::Fmt("List index out of bounds (%d)", index));
  return FList[size_t(index)];
}

int TSyntaxManager::IndexOf(const TSyntAnalyzer* lexer) const
{
  const auto it = std::find(FList.begin(), FList.end(), lexer);
  return it == FList.end() ? -1 : int(it - FList.begin());
}

void TSyntaxManager::Attach(TLibSyntAnalyzer* lexer)
{
  FList.push_back(lexer);
  lexer->FManager = this;
}

void TSyntaxManager::Detach(TLibSyntAnalyzer* lexer)
{
  FList.erase(std::remove(FList.begin(), FList.end(), lexer), FList.end());
  lexer->FManager = nullptr;
  // With FCurrentLexer null, UpdateChecks moves the check mark to the plain text item.
  if (FCurrentLexer == lexer) {
    FCurrentLexer = nullptr;
    UpdateChecks();
  }
}

TLibSyntAnalyzer* TSyntaxManager::AddAnalyzer()
{
  auto* lexer = new TLibSyntAnalyzer(this);
  lexer->SetName(UnusedName(lexer->Owner(), QStringLiteral("SyntAnal")));
  lexer->SetParentComponent(this);
  FModified = true;
  return lexer;
}

void TSyntaxManager::Clear()
{
  while (!FList.empty())
    delete FList.front();
  Changed();
  FModified = true;
}

void TSyntaxManager::Move(int curIndex, int newIndex)
{
  // Items throws on a bad curIndex, so from here on the list is not empty and the clamp bounds are
  // in order.
  TLibSyntAnalyzer* lexer = Items(curIndex);
  newIndex = std::clamp(newIndex, 0, Count() - 1);
  // newIndex is the final place of the lexer: Move(0, 2) on A B C D erases to B C D and inserts to
  // B C A D.
  FList.erase(FList.begin() + curIndex);
  FList.insert(FList.begin() + newIndex, lexer);
  FModified = true;
}

std::vector<TLibSyntAnalyzer*> TSyntaxManager::EligibleLexers() const
{
  std::vector<TLibSyntAnalyzer*> result;
  for (TLibSyntAnalyzer* lexer : FList)
    if (!lexer->Internal() && !lexer->Extentions().isEmpty())
      result.push_back(lexer);
  return result;
}

// filterIndex drops by one per eligible lexer, and the lexer that brings it to 0 is taken whatever
// its extensions are. Starting from 0 it is negative at once, so the first extension match
// returns. An index past the end, such as 5 with three lexers, runs 4, 3, 2 and the last match is
// returned.
TSyntAnalyzer* TSyntaxManager::FindAnalyzer(const QString& fileName, int filterIndex) const
{
  const QString ext = FileExtension(fileName);
  if (ext.isEmpty())
    return nullptr;
  TSyntAnalyzer* found = nullptr;
  for (TLibSyntAnalyzer* lexer : EligibleLexers()) {
    if (--filterIndex == 0)
      return lexer;
    for (const QString& e : SplitExtentions(lexer->Extentions())) {
      if (e.compare(ext, Qt::CaseInsensitive) == 0) {
        found = lexer;
        if (filterIndex < 0)
          return found;
      }
    }
  }
  return found;
}

QString TSyntaxManager::GetFilter() const
{
  QString filter = QStringLiteral("All files (*.*)|*.*");
  for (TLibSyntAnalyzer* lexer : EligibleLexers()) {
    QStringList masks;
    for (const QString& e : SplitExtentions(lexer->Extentions()))
      masks << QStringLiteral("*.") + e;
    const QString mask = masks.join(QLatin1Char(';'));
    filter += QStringLiteral("|%1 (%2)|%2").arg(ShortLexerName(lexer->LexerName()), mask);
  }
  return filter;
}

// The first eligible lexer gives 1, the index for which FindAnalyzer returns it. A lexer not found
// leaves the iterator at the end: three eligible lexers give 4.
int TSyntaxManager::GetFilterIndex(const TSyntAnalyzer* lexer) const
{
  const std::vector<TLibSyntAnalyzer*> eligible = EligibleLexers();
  const auto it = std::find(eligible.begin(), eligible.end(), lexer);
  return int(it - eligible.begin()) + 1;
}

void TSyntaxManager::SetCurrentLexer(TSyntAnalyzer* lexer)
{
  if (lexer && IndexOf(lexer) < 0)
    return;
  FCurrentLexer = lexer;
  UpdateChecks();
}

void TSyntaxManager::SetLexersMenu(TLexerMenu* menu)
{
  FLexersMenu = menu;
  RebuildMenu();
}

void TSyntaxManager::SetMenuPlainText(const QString& text)
{
  FMenuPlainText = text;
  RebuildMenu();
}

// A tag of -2 or one past the list returns before OnLexerChanged fires; choosing the lexer that is
// already current fires it again.
void TSyntaxManager::MenuItemClick(int tag)
{
  if (tag == -1)
    SetCurrentLexer(nullptr);
  else if (tag >= 0 && tag < Count())
    SetCurrentLexer(FList[size_t(tag)]);
  else
    return;
  if (OnLexerChanged)
    OnLexerChanged(this);
}

void TSyntaxManager::Changed()
{
  RebuildMenu();
  if (OnChange)
    OnChange(this);
}

void TSyntaxManager::Customize()
{
  if (CustomizeHook)
    CustomizeHook(this);
  Changed();
}

void TSyntaxManager::RebuildMenu()
{
  if (!FLexersMenu || ComponentState().testFlag(csDesigning))
    return;
  std::vector<TLexerMenuItem>& top = FLexersMenu->Items;
  top.erase(std::remove_if(top.begin(), top.end(),
                           [](const TLexerMenuItem& item) { return item.Generated || item.Tag == -2; }),
            top.end());
  bool separatorDue = !top.empty();
  // Adds to the top level, after the separator that sets the generated
  // items apart from the menu's own.
  auto addTop = [&](TLexerMenuItem item) -> TLexerMenuItem& {
    if (separatorDue) {
      top.push_back({QStringLiteral("-"), -2, false, true, {}, {}});
      separatorDue = false;
    }
    top.push_back(std::move(item));
    return top.back();
  };
  if (!FMenuPlainText.isEmpty())
    addTop({FMenuPlainText, -1, false, true, {}, {}});
  for (int i = 0; i < Count(); ++i) {
    const TLibSyntAnalyzer* lexer = FList[size_t(i)];
    if (lexer->Internal())
      continue;
    const QStringList parts = lexer->LexerName().split(QStringLiteral("::"));
    // Each lexer walks down from the top level again. The pointer stays valid during a walk, since
    // top no longer grows once level has left it.
    std::vector<TLexerMenuItem>* level = &top;
    for (qsizetype p = 0; p + 1 < parts.size(); ++p) {
      // Separators carry tag -2 too, hence the extra test. Ignoring case lets "Web::HTML" and
      // "web::CSS" share one submenu, captioned as first spelled.
      auto sub = std::find_if(level->begin(), level->end(), [&](const TLexerMenuItem& item) {
        return item.Tag == -2 && !item.IsSeparator() && item.Caption.compare(parts[p], Qt::CaseInsensitive) == 0;
      });
      if (sub != level->end()) {
        level = &sub->Items;
      } else {
        TLexerMenuItem made{parts[p], -2, false, true, {}, {}};
        if (level == &top) {
          level = &addTop(std::move(made)).Items;
        } else {
          level->push_back(std::move(made));
          level = &level->back().Items;
        }
      }
    }
    // The tag is the position in FList, so skipped internal lexers leave gaps in the numbers and
    // MenuItemClick can index FList directly.
    TLexerMenuItem leaf{parts.back(), i, false, true, {}, {}};
    if (level == &top)
      addTop(std::move(leaf));
    else
      level->push_back(std::move(leaf));
  }
  UpdateChecks();
}

void TSyntaxManager::UpdateChecks()
{
  if (!FLexersMenu)
    return;
  const int current = FCurrentLexer ? IndexOf(FCurrentLexer) : -1;
  std::function<void(std::vector<TLexerMenuItem>&)> mark = [&](std::vector<TLexerMenuItem>& items) {
    for (TLexerMenuItem& item : items) {
      if (item.Generated && item.Tag >= -1)
        item.Checked = item.Tag == current;
      mark(item.Items);
    }
  };
  mark(FLexersMenu->Items);
  if (FLexersMenu->OnChanged)
    FLexersMenu->OnChanged();
}

void TSyntaxManager::LoadFromFile(const QString& fileName)
{
  // Clearing before the read makes a load replace the library instead of adding to it, and a file
  // that cannot be opened leaves it empty. OnChange fires here and again after the read.
  Clear();
  try {
    TLoadableComponent::LoadFromFile(fileName);
  } catch (...) {
    // A library that failed half-way is not "modified": saving it over the
    // file would lose the lexers that were not read.
    Changed();
    FModified = false;
    throw;
  }
  Changed();
  FModified = false;
}

void TSyntaxManager::SaveToFile(const QString& fileName)
{
  TLoadableComponent::SaveToFile(fileName);
  // Not reached when the write throws, so unsaved changes stay marked.
  FModified = false;
}

void TSyntaxManager::BeforeRead(TReadOptions& options)
{
  FLastReadLexer.clear();
  options.OnComponentCreated = [this](TComponent* component) {
    if (qobject_cast<TLibSyntAnalyzer*>(component))
      FLastReadLexer = component->Name();
  };
}

void TSyntaxManager::OnReadError(const QString& error, bool& handled)
{
  if (IgnoreAll() || FLastReadLexer.isEmpty()) {
    TLoadableComponent::OnReadError(error, handled);
    return;
  }
  TLoadableComponent::OnReadError(QStringLiteral("Error in lexer: %1. %2").arg(FLastReadLexer, error), handled);
}

void TSyntaxManager::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const
{
  // Iterates over a copy, so proc can change FList without invalidating the loop; a lexer deleted
  // before its turn would still be passed on.
  const std::vector<TLibSyntAnalyzer*> lexers = FList;
  for (TLibSyntAnalyzer* lexer : lexers)
    proc(lexer);
}

// ---- TSyntStyles

TSyntStyles::TSyntStyles(TComponent* owner)
  : TLoadableComponent(owner), FStyles(std::make_unique<TStylesCollection>(this))
{
  RegisterLexerLibraryClasses();
}

TSyntStyles::~TSyntStyles() = default;

} // namespace zn
