/*
 * Tests the lexer definition model: styles, token, block and sub-lexer rules, tag conditions, code
 * templates and the lexer that owns their collections. Many tests are tables whose rows set up a
 * fresh object, apply one change and compare the outcome. The property tests walk Qt meta-objects:
 * StreamText turns values into text, Perturb changes them and StoredValues collects them for
 * comparison. References between items are set by name and held as pointers, so the tests check
 * that copies and loaded lexers point at their own items and that deleted items leave no reference
 * behind.
 */
#include "syntax/znSyntAnal.h"
#include "platform/znCodePages.h"
#include "platform/znComponentStream.h"
#include "platform/znErrors.h"
#include <QMetaEnum>
#include <QMetaProperty>
#include <gtest/gtest.h>
#include <map>

namespace zn {
namespace {

// -------------------------------------------------------------- style ops

TSyntaxFormat* AddStyle(TSyntAnalyzer& lexer, const char* name)
{
  // The collection creates and keeps the item; callers get a pointer to it. A fresh lexer already
  // has the style "Marked block" at index 0, so the first style added here is Items(1), which
  // later tests rely on.
  TSyntaxFormat* s = lexer.Formats()->Add();
  s->SetDisplayName(QString::fromLatin1(name));
  return s;
}

TFont MakeFont(const char* name, TColor color, TFontStyles style, int height, TFontCharset charset)
{
  TFont f;
  f.SetName(QString::fromLatin1(name));
  f.SetColor(color);
  f.SetStyle(style);
  f.SetHeight(height);
  f.SetCharset(charset);
  return f;
}

TEST(SyntaxFormat, ApplyToSetsWhatTheFormatTypeCarries)
{
  struct Case
  {
    const char* what;
    TFormatType type;
    TFormatFlags flags;
    bool allowFontChange;
    bool enabled;
    TColor bg, fontColor; // of the style
    TColor expBrush, expColor;
    TFontStyles expStyle;
    const char* expName;
    int expHeight;
  };
  // The two sets share no style, so the result shows whether the canvas styles were replaced (bold
  // and underline), kept (italic) or mixed (bold and italic).
  const TFontStyles base = fsItalic;
  const TFontStyles styled = TFontStyles(fsBold) | fsUnderline;
  // With ffBold as the one flag, the style's bold is switched on, its underline is ignored and the
  // canvas italic stays. The font colour doesn't depend on the flags here: it turns red in that
  // row too. clNone leaves the canvas colour alone, and a false allowFontChange holds back name
  // and height but not colour or styles.
  const Case cases[] = {
    {"disabled", ftCustomFont, AllFormatFlags, true, false, clBlue, clRed, clWhite, clBlack, base, "Base", -13},
    {"background", ftBackGround, AllFormatFlags, true, true, clBlue, clRed, clBlue, clBlack, base, "Base", -13},
    {"colour", ftColor, AllFormatFlags, true, true, clBlue, clRed, clBlue, clRed, base, "Base", -13},
    {"no colours", ftColor, AllFormatFlags, true, true, clNone, clNone, clWhite, clBlack, base, "Base", -13},
    {"attributes", ftFontAttr, AllFormatFlags, true, true, clBlue, clRed, clBlue, clRed, styled, "Base", -13},
    {"bold only", ftFontAttr, ffBold, true, true, clNone, clRed, clWhite, clRed, base | fsBold, "Base", -13},
    {"custom font", ftCustomFont, AllFormatFlags, true, true, clNone, clRed, clWhite, clRed, styled, "Arial", -20},
    {"font fixed", ftCustomFont, AllFormatFlags, false, true, clNone, clRed, clWhite, clRed, styled, "Base", -13},
    {"name only", ftCustomFont, TFormatFlags(ffFontName), true, true, clNone, clRed, clWhite, clRed, base, "Arial", -13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSyntaxFormat style;
    style.SetFont(MakeFont("Arial", c.fontColor, styled, -20, RUSSIAN_CHARSET));
    style.SetBgColor(c.bg);
    style.SetFormatType(c.type);
    style.SetFormatFlags(c.flags);
    style.SetEnabled(c.enabled);
    TCanvasState canvas;
    canvas.Font = MakeFont("Base", clBlack, base, -13, DEFAULT_CHARSET);
    canvas.BrushColor = clWhite;
    style.ApplyTo(canvas, c.allowFontChange);
    EXPECT_EQ(canvas.BrushColor, c.expBrush);
    EXPECT_EQ(canvas.Font.Color(), c.expColor);
    EXPECT_EQ(canvas.Font.Style(), c.expStyle);
    EXPECT_EQ(canvas.Font.Name(), QString::fromLatin1(c.expName));
    EXPECT_EQ(canvas.Font.Height(), c.expHeight);
  }
}

TEST(SyntaxFormat, IsEqualComparesWhatTheFormatTypeCarries)
{
  using Change = void (*)(TSyntaxFormat&);
  const Change fontColor = [](TSyntaxFormat& s) { TFont f = s.Font(); f.SetColor(clRed); s.SetFont(f); };
  const Change bold = [](TSyntaxFormat& s) { TFont f = s.Font(); f.SetStyle(fsBold); s.SetFont(f); };
  const Change name = [](TSyntaxFormat& s) { TFont f = s.Font(); f.SetName(QStringLiteral("Other")); s.SetFont(f); };
  const Change readOnly = [](TSyntaxFormat& s) { s.SetReadOnly(true); };
  const Change hiddenUnflagged = [](TSyntaxFormat& s) {
    s.SetFormatFlags(s.FormatFlags() & ~TFormatFlags(ffHidden));
    s.SetHidden(true);
  };
  struct Case
  {
    const char* what;
    TFormatType type;
    TFormatFlags flags;
    Change change;
    bool equal;
  };
  // The types widen step by step: background ignores the font, ftColor adds the font colour,
  // ftFontAttr adds bold, ftCustomFont adds the name. Read-only is seen even with ftBackGround,
  // and clearing a value's flag takes it out of the comparison.
  const Case cases[] = {
    {"bg ignores font colour", ftBackGround, AllFormatFlags, fontColor, true},
    {"colour sees font colour", ftColor, AllFormatFlags, fontColor, false},
    {"colour ignores bold", ftColor, AllFormatFlags, bold, true},
    {"attributes see bold", ftFontAttr, AllFormatFlags, bold, false},
    {"attributes ignore name", ftFontAttr, AllFormatFlags, name, true},
    {"custom font sees name", ftCustomFont, AllFormatFlags, name, false},
    {"unflagged name", ftCustomFont, AllFormatFlags & ~TFormatFlags(ffFontName), name, true},
    {"read-only always", ftBackGround, AllFormatFlags, readOnly, false},
    {"hidden only when flagged", ftBackGround, AllFormatFlags & ~TFormatFlags(ffHidden), hiddenUnflagged, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSyntaxFormat a, b;
    for (TSyntaxFormat* s : {&a, &b}) {
      s->SetFormatType(c.type);
      s->SetFormatFlags(c.flags);
    }
    // Without this, a false answer after the change could come from the setup. Both directions are
    // then compared, since the answer must not depend on which object is asked.
    ASSERT_TRUE(a.IsEqual(b));
    c.change(b);
    EXPECT_EQ(a.IsEqual(b), c.equal);
    EXPECT_EQ(b.IsEqual(a), c.equal);
  }
}

TEST(SyntaxFormat, MergeLaysTheOtherStyleOverByItsTypeAndFlags)
{
  struct Case
  {
    const char* what;
    TFormatType otherType;
    TFormatFlags otherFlags;
    TColor expColor;
    TFontStyles expStyle;
    const char* expName;
    TVertAlignment expAlign;
  };
  // The fourth row has just ffBold: bold is taken over, the italic of self stays and so does
  // vaTop, yet the font colour still turns red because ftFontAttr carries it. With AllFormatFlags
  // italic is replaced, since other defines it as off.
  const Case cases[] = {
    {"background only", ftBackGround, AllFormatFlags, clBlack, fsItalic, "Base", vaBottom},
    {"colour", ftColor, AllFormatFlags, clRed, fsItalic, "Base", vaBottom},
    {"attributes", ftFontAttr, AllFormatFlags, clRed, fsBold, "Base", vaBottom},
    {"attributes by flag", ftFontAttr, ffBold, clRed, TFontStyles(fsBold) | fsItalic, "Base", vaTop},
    {"custom font", ftCustomFont, AllFormatFlags, clRed, fsBold, "Arial", vaBottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSyntaxFormat self, other;
    self.SetFont(MakeFont("Base", clBlack, fsItalic, -13, DEFAULT_CHARSET));
    self.SetBgColor(clWhite);
    self.SetVertAlignment(vaTop);
    // A flag that the ffBold row lacks, so the union checked at the end can be told from a plain
    // copy of the other flags.
    self.SetFormatFlags(TFormatFlags(ffReadOnly));
    other.SetFont(MakeFont("Arial", clRed, fsBold, -20, DEFAULT_CHARSET));
    other.SetBgColor(clNone); // no background: keeps ours
    other.SetVertAlignment(vaBottom);
    other.SetChangeCase(ccUpper);
    other.SetFormatType(c.otherType);
    other.SetFormatFlags(c.otherFlags);
    self.Merge(other);
    EXPECT_EQ(self.BgColor(), clWhite);
    EXPECT_EQ(self.ChangeCase(), ccUpper);
    EXPECT_EQ(self.Font().Color(), c.expColor);
    EXPECT_EQ(self.Font().Style(), c.expStyle);
    EXPECT_EQ(self.Font().Name(), QString::fromLatin1(c.expName));
    EXPECT_EQ(self.VertAlignment(), c.expAlign);
    EXPECT_EQ(self.FormatFlags(), c.otherFlags | ffReadOnly);
  }
}

TEST(SyntaxFormat, IntersectKeepsOnlyWhatBothAgreeOn)
{
  TSyntaxFormat a, b;
  // The names differ in case alone and still count as equal, so ffFontName survives. Italic,
  // height and read-only differ and lose their flags; ffVertAlign goes because b lacks it.
  a.SetFont(MakeFont("arial", clRed, TFontStyles(fsBold) | fsItalic, -13, DEFAULT_CHARSET));
  b.SetFont(MakeFont("ARIAL", clBlue, fsBold, -20, DEFAULT_CHARSET));
  a.SetFormatType(ftCustomFont);
  b.SetFormatType(ftColor);
  a.SetBgColor(clWhite);
  b.SetBgColor(clWhite);
  a.SetChangeCase(ccUpper);
  b.SetChangeCase(ccLower);
  b.SetReadOnly(true);
  b.SetFormatFlags(AllFormatFlags & ~TFormatFlags(ffVertAlign));
  a.Intersect(b);
  EXPECT_EQ(a.FormatType(), ftCustomFont);
  EXPECT_EQ(a.FormatFlags(),
            TFormatFlags(ffBold) | ffUnderline | ffStrikeOut | ffHidden | ffFontName | ffFontCharset);
  // Where the styles disagree the value falls back to neutral: ccNone for the letter case, clNone
  // for red against blue. Equal backgrounds stay white.
  EXPECT_EQ(a.ChangeCase(), ccNone);
  EXPECT_EQ(a.BgColor(), clWhite);
  EXPECT_EQ(a.Font().Color(), clNone);
}

TEST(SyntaxFormat, BorderWidths)
{
  const std::pair<TBorderLineType, int> cases[] = {
    {blNone, 0}, {blSolid, 1}, {blDashDotDot, 1}, {blSolid2, 2}, {blWavyLine, 2}, {blSolid3, 3}, {blDouble, 3}};
  for (const auto& [type, width] : cases)
    EXPECT_EQ(BorderLineWidth(type), width) << int(type);
}

// ---------------------------------------------------------- declared defaults

// A property value in the text form streams write, for comparing with the
// declared defaults.
QString StreamText(const QMetaObject& mo, const QMetaProperty& p, const QVariant& v)
{
  // isEnumType() is true for flag sets as well, so the flag test sits inside. Two set flags come
  // as "a|b" from valueToKeys and leave as "[a, b]".
  if (p.isEnumType()) {
    const QMetaEnum e = p.enumerator();
    if (e.isFlag())
      return QLatin1Char('[') + QString::fromLatin1(e.valueToKeys(v.toInt())).replace(QLatin1Char('|'), QStringLiteral(", ")) + QLatin1Char(']');
    return QString::fromLatin1(e.valueToKey(v.toInt()));
  }
  if (p.metaType().id() == QMetaType::Bool)
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (p.metaType().id() == QMetaType::QString)
    return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
  // A colour is held as a plain number, so it's recognised by a name ending in "Color" or by class
  // info "kind:" plus the property name with the value "color". Without this, a default such as
  // clRed would be compared with digits.
  const int kind = mo.indexOfClassInfo(QByteArray("kind:") + p.name());
  if (QString::fromLatin1(p.name()).endsWith(QLatin1String("Color"))
      || (kind >= 0 && QByteArray(mo.classInfo(kind).value()) == "color"))
    return ColorToString(TColor(v.toInt()));
  return QString::number(v.toLongLong());
}

// Every declared default names a property, and a fresh object holds it.
void ExpectDefaultsHold(const QMetaObject& mo, const std::function<QVariant(const QMetaProperty&)>& read)
{
  int checked = 0;
  for (int i = 0; i < mo.classInfoCount(); ++i) {
    const QString key = QString::fromLatin1(mo.classInfo(i).name());
    if (!key.startsWith(QLatin1String("default:")))
      continue;
    const QByteArray name = key.mid(8).toLatin1();
    const int index = mo.indexOfProperty(name.constData());
    ASSERT_GE(index, 0) << mo.className() << ": default for unknown property " << name.constData();
    const QMetaProperty p = mo.property(index);
    EXPECT_EQ(StreamText(mo, p, read(p)), QString::fromLatin1(mo.classInfo(i).value()))
      << mo.className() << "." << name.constData();
    ++checked;
  }
  EXPECT_GT(checked, 0) << mo.className();
}

TEST(SyntaxModel, FreshObjectsHoldTheirDeclaredDefaults)
{
  TSyntAnalyzer lexer;
  // The order in the braces matters: elements are evaluated from left to right, so
  // BlockRules()->Add() has made the rule that Items(0) asks for in the last one.
  QObject* objects[] = {
    &lexer, lexer.Formats()->Add(), lexer.TokenRules()->Add(), lexer.BlockRules()->Add(),
    lexer.SubAnalyzers()->Add(), lexer.CodeTemplates()->Add(), lexer.BlockRules()->Items(0)->ConditionList()->Add()};
  for (QObject* o : objects)
    ExpectDefaultsHold(*o->metaObject(), [o](const QMetaProperty& p) { return p.read(o); });
  // TPen is a gadget, not a QObject, so its properties need readOnGadget; that's why the helper
  // takes the reading as a function.
  TPen pen;
  ExpectDefaultsHold(TPen::staticMetaObject, [&pen](const QMetaProperty& p) { return p.readOnGadget(&pen); });
}

TEST(SyntaxModel, FreshLexerContent)
{
  TSyntAnalyzer lexer;
  ASSERT_EQ(lexer.Formats()->Count(), 1);
  TSyntaxFormat* marked = lexer.Formats()->Items(0);
  EXPECT_EQ(marked->DisplayName(), QStringLiteral("Marked block"));
  EXPECT_EQ(marked->BgColor(), clHighlight);
  EXPECT_EQ(marked->Font().Color(), clHighlightText);
  EXPECT_EQ(marked->FormatType(), ftColor);
  EXPECT_EQ(lexer.MarkedBlock(), marked);
  // Ten names, so their token types run from 0 to 9, and a name added later becomes type 10.
  // Text() ends each name with CR LF, the last one too.
  EXPECT_EQ(lexer.TokenTypeNames()->Text(),
            QStringLiteral("Unknown\r\nComment\r\nIdentifier\r\nSymbol\r\nString\r\nInteger const\r\n"
                           "Float const\r\nHex const\r\nChar const\r\nPreprocessor\r\n"));
  EXPECT_EQ(lexer.Charset(), DEFAULT_CHARSET);
}

// ----------------------------------------------------------------- Assign

// Sets every stored scalar property to a value different from the current
// one; references by name get the names of existing items instead.
void Perturb(QObject& o, const std::map<QString, QString>& names)
{
  const QMetaObject* mo = o.metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    const QString name = QString::fromLatin1(p.name());
    // TokenTypesEx is left out because it shows the same bits as TokenTypes and expects hex
    // digits, not a made-up text.
    if (!p.isWritable() || !p.isStored() || name == QLatin1String("objectName") || name == QLatin1String("TokenTypesEx"))
      continue;
    const QVariant v = p.read(&o);
    // Listed names come first, since an invented style or block name would resolve to nothing.
    // Flag sets are tested before other enums because isEnumType() covers both. The enum step
    // wraps: with 4 keys, value 3 becomes 0. A property of a type not listed keeps its value.
    if (names.count(name))
      p.write(&o, names.at(name));
    else if (p.isEnumType() && p.enumerator().isFlag())
      p.write(&o, v.toInt() ^ 0x3);
    else if (p.isEnumType())
      p.write(&o, (v.toInt() + 1) % p.enumerator().keyCount());
    else if (p.metaType().id() == QMetaType::Bool)
      p.write(&o, !v.toBool());
    else if (p.metaType().id() == QMetaType::QString)
      p.write(&o, QStringLiteral("x") + name);
    else if (p.metaType().id() == QMetaType::Int || p.metaType().id() == QMetaType::UInt
             || p.metaType().id() == QMetaType::UChar)
      p.write(&o, v.toInt() + 7);
  }
}

std::map<QString, QString> StoredValues(const QObject& o)
{
  // Keyed by property name, so two objects of one class compare value by value and a failure
  // prints the names. TokenTypesEx is included here, although Perturb skips it.
  std::map<QString, QString> out;
  const QMetaObject* mo = o.metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    if (p.isStored() && p.isWritable() && QByteArray(p.name()) != "objectName")
      out[QString::fromLatin1(p.name())] = StreamText(*mo, p, p.read(&o));
  }
  return out;
}

// Two lexers with the same item names, so that references can be copied by
// name from one to the other.
struct TwoLexers
{
  TSyntAnalyzer a, b;
  TwoLexers()
  {
    // Both get the same names in the same order, so a name copied from one lexer finds a match in
    // the other. The matches are different objects, which lets a test see whose item a reference
    // points at.
    for (TSyntAnalyzer* l : {&a, &b}) {
      AddStyle(*l, "S1");
      AddStyle(*l, "S2");
      l->BlockRules()->Add()->SetDisplayName(QStringLiteral("B1"));
      l->BlockRules()->Add()->SetDisplayName(QStringLiteral("B2"));
      l->Gramma()->SetGramma(QStringLiteral("G = 'x';"));
    }
  }
};

TEST(SyntaxModel, ItemAssignCopiesEveryStoredProperty)
{
  TwoLexers l;
  // The keys are property names. Apart from DisplayName, the values name items that exist in both
  // lexers, so the references resolve; "g" stands for the grammar rule "G" in another case.
  const std::map<QString, QString> refs = {
    {QStringLiteral("StyleName"), QStringLiteral("S2")},    {QStringLiteral("BlockName"), QStringLiteral("B2")},
    {QStringLiteral("BlockEnd"), QStringLiteral("B1")},     {QStringLiteral("TreeItemStyle"), QStringLiteral("S1")},
    {QStringLiteral("TreeGroupStyle"), QStringLiteral("S2")}, {QStringLiteral("GrammaRuleName"), QStringLiteral("g")},
    {QStringLiteral("DisplayName"), QStringLiteral("Copied")}};
  std::pair<TCollectionItem*, TCollectionItem*> pairs[] = {
    {l.a.Formats()->Add(), l.b.Formats()->Add()},
    {l.a.TokenRules()->Add(), l.b.TokenRules()->Add()},
    {l.a.BlockRules()->Add(), l.b.BlockRules()->Add()},
    {l.a.SubAnalyzers()->Add(), l.b.SubAnalyzers()->Add()},
    {l.a.CodeTemplates()->Add(), l.b.CodeTemplates()->Add()},
    {l.a.BlockRules()->Items(0)->ConditionList()->Add(), l.b.BlockRules()->Items(0)->ConditionList()->Add()},
  };
  for (auto [src, dst] : pairs) {
    SCOPED_TRACE(src->metaObject()->className());
    const auto before = StoredValues(*src);
    Perturb(*src, refs);
    // Shows that Perturb changed something; otherwise two untouched objects would compare equal
    // without Assign doing any work.
    ASSERT_NE(StoredValues(*src), before);
    dst->Assign(*src);
    EXPECT_EQ(StoredValues(*dst), StoredValues(*src));
  }
  auto* block = l.b.BlockRules()->Items(2);
  // The pointers must be b's own objects, found again by name; a pointer into a would still give
  // the right StyleName.
  EXPECT_EQ(block->Style(), l.b.Formats()->ItemByName(QStringLiteral("S2")));
  EXPECT_EQ(block->BlockEndRule(), l.b.BlockRules()->Items(0));
  EXPECT_EQ(block->GrammaRule(), l.b.Gramma()->RuleByName(QStringLiteral("G")));
  ASSERT_NE(block->GrammaRule(), nullptr);
}

TEST(SyntaxModel, LexerAssignCopiesTheDefinitionAndRebindsReferences)
{
  TSyntAnalyzer src;
  Perturb(src, {{QStringLiteral("MarkedBlockStyle"), QStringLiteral("Marked block")},
                {QStringLiteral("DefaultStyleName"), QStringLiteral("Text")},
                {QStringLiteral("SearchMatchStyle"), QStringLiteral("")},
                {QStringLiteral("CurrentLineStyle"), QStringLiteral("")},
                {QStringLiteral("CollapseStyleName"), QStringLiteral("")}});
  AddStyle(src, "Text");
  // Perturb ran before the style Text existed, and outside loading an unknown name gives no
  // reference, so the name is set again now.
  src.SetDefaultStyleName(QStringLiteral("Text"));
  TTagBlockCondition* open = src.BlockRules()->Add();
  TTagBlockCondition* close = src.BlockRules()->Add();
  close->SetDisplayName(QStringLiteral("Close"));
  open->SetBlockEnd(QStringLiteral("Close")); // refers forward
  close->SetBlockType(btRangeEnd);
  // This is the automatic name of the first block rule, open. The two rules thus refer to each
  // other, and whichever is copied first names one that the copy doesn't hold yet.
  close->SetBlockName(QStringLiteral("Tag block rule 1"));
  src.TokenRules()->Add()->SetStyleName(QStringLiteral("Text"));
  src.CodeTemplates()->Add()->SetName(QStringLiteral("if"));
  src.SampleText()->Add(QStringLiteral("sample"));
  src.Notes()->Add(QStringLiteral("note"));
  src.TokenTypeNames()->Add(QStringLiteral("Keyword"));
  src.Gramma()->SetGramma(QStringLiteral("K = <Keyword>;"));

  TSyntAnalyzer dst;
  dst.Assign(src);
  EXPECT_EQ(StoredValues(dst), StoredValues(src));
  EXPECT_EQ(dst.DefaultStyle(), dst.Formats()->ItemByName(QStringLiteral("Text")));
  EXPECT_EQ(dst.BlockRules()->Items(0)->BlockEndRule(), dst.BlockRules()->Items(1));
  EXPECT_EQ(dst.BlockRules()->Items(1)->Block(), dst.BlockRules()->Items(0));
  EXPECT_EQ(dst.TokenRules()->Items(0)->Style(), dst.Formats()->ItemByName(QStringLiteral("Text")));
  EXPECT_EQ(dst.CodeTemplates()->Count(), 1);
  EXPECT_EQ(dst.SampleText()->Text(), src.SampleText()->Text());
  EXPECT_EQ(dst.Notes()->Text(), src.Notes()->Text());
  ASSERT_EQ(dst.Gramma()->RuleCount(), 1);
  // Keyword follows the ten names of a fresh lexer, 0 to 9, so the grammar's token must carry type
  // 10 in the copy.
  EXPECT_EQ(dst.Gramma()->Rules(0)->Branches[0]->Items[0]->TokenType, 10);
}

// ----------------------------------------------------- change propagation

struct TRecordingClient : ISyntAnalyzerClient
{
  int cleared = 0, restarted = 0, formats = 0;
  void Clear() override { ++cleared; }
  void RestartTimer() override { ++restarted; }
  void FormatChanged() override { ++formats; }
};

struct PropagationFixture
{
  TSyntAnalyzer lexer;
  TRecordingClient client;
  int changes = 0;
  // The items are added before the client and OnChange are attached, so the counts start at 0 and
  // show just what the case under test does. OnChange holds this, so the fixture must stay where
  // it was built.
  PropagationFixture()
  {
    AddStyle(lexer, "S");
    lexer.BlockRules()->Add();
    lexer.TokenRules()->Add();
    lexer.SubAnalyzers()->Add();
    lexer.AddClient(&client);
    lexer.OnChange = [this](TSyntAnalyzer*) { ++changes; };
  }
};

TEST(SyntaxModel, ChangesReachClientsAsTheTableSays)
{
  struct Case
  {
    const char* what;
    std::function<void(TSyntAnalyzer&)> change;
    // reset expects one Clear, one RestartTimer and one FormatChanged; formatsOnly expects
    // FormatChanged alone; onChange says whether the lexer's own event fires.
    bool reset, formatsOnly, onChange;
  };
  // Client calls and OnChange are independent. Skip spaces and end-of-line parsing reset the texts
  // without OnChange, the charset and token type names fire OnChange without touching clients, and
  // the lexer name and code templates do neither.
  const Case cases[] = {
    {"style property", [](TSyntAnalyzer& l) { l.Formats()->Items(1)->SetBgColor(clRed); }, true, false, true},
    {"style added", [](TSyntAnalyzer& l) { l.Formats()->Add(); }, true, false, true},
    {"style deleted", [](TSyntAnalyzer& l) { l.Formats()->Delete(1); }, true, false, true},
    {"block rule", [](TSyntAnalyzer& l) { l.BlockRules()->Items(0)->SetHighlight(true); }, true, false, true},
    {"condition", [](TSyntAnalyzer& l) { l.BlockRules()->Items(0)->ConditionList()->Add(); }, true, false, true},
    {"token rule", [](TSyntAnalyzer& l) { l.TokenRules()->Items(0)->SetExpression(QStringLiteral("a")); }, true, false, true},
    {"sub-lexer rule", [](TSyntAnalyzer& l) { l.SubAnalyzers()->Items(0)->SetToTextEnd(true); }, true, false, true},
    {"token type names", [](TSyntAnalyzer& l) { l.TokenTypeNames()->Add(QStringLiteral("K")); }, false, false, true},
    {"special style", [](TSyntAnalyzer& l) { l.SetSearchMatchStyle(QStringLiteral("S")); }, false, true, true},
    {"skip spaces", [](TSyntAnalyzer& l) { l.SetSkipSpaces(false); }, true, false, false},
    {"parse end of line", [](TSyntAnalyzer& l) { l.SetParseEndOfLine(true); }, true, false, false},
    {"charset", [](TSyntAnalyzer& l) { l.SetCharset(RUSSIAN_CHARSET); }, false, false, true},
    {"lexer name", [](TSyntAnalyzer& l) { l.SetLexerName(QStringLiteral("X")); }, false, false, false},
    {"code template", [](TSyntAnalyzer& l) { l.CodeTemplates()->Add(); }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropagationFixture f;
    c.change(f.lexer);
    EXPECT_EQ(f.client.cleared, c.reset ? 1 : 0);
    EXPECT_EQ(f.client.restarted, c.reset ? 1 : 0);
    EXPECT_EQ(f.client.formats, c.reset || c.formatsOnly ? 1 : 0);
    EXPECT_EQ(f.changes > 0, c.onChange);
  }
}

TEST(SyntaxModel, CharsetSetsTheCodePageOfTokenExpressions)
{
  TSyntAnalyzer lexer;
  TTokenRule* rule = lexer.TokenRules()->Add();
  lexer.SetCharset(GREEK_CHARSET);
  EXPECT_EQ(int(rule->RegExpr().CodePage()), CharsetToCodePage(GREEK_CHARSET));
  EXPECT_EQ(int(lexer.TokenRules()->Add()->RegExpr().CodePage()), CharsetToCodePage(GREEK_CHARSET));
}

TEST(SyntaxModel, DeletingAnItemClearsEveryReferenceToIt)
{
  TSyntAnalyzer lexer;
  AddStyle(lexer, "S");
  TTagBlockCondition* parent = lexer.BlockRules()->Add();
  parent->SetDisplayName(QStringLiteral("P"));
  TTagBlockCondition* block = lexer.BlockRules()->Add();
  TTokenRule* token = lexer.TokenRules()->Add();
  TSubAnalyzerRule* sub = lexer.SubAnalyzers()->Add();
  // The three rule kinds share the style and block properties of TRuleCollectionItem, so one loop
  // sets them and a second one checks them after the deletions.
  for (TRuleCollectionItem* r : std::initializer_list<TRuleCollectionItem*>{block, token, sub}) {
    r->SetStyleName(QStringLiteral("S"));
    r->SetBlockName(QStringLiteral("P"));
  }
  block->SetBlockEnd(QStringLiteral("P"));
  block->SetTreeItemStyle(QStringLiteral("S"));
  block->SetTreeGroupStyle(QStringLiteral("S"));
  lexer.SetCurrentLineStyle(QStringLiteral("S"));
  ASSERT_EQ(token->StyleName(), QStringLiteral("S"));

  // References hold the item and not its name, so a rename shows through StyleName() with no
  // further step.
  lexer.Formats()->Items(1)->SetDisplayName(QStringLiteral("Renamed"));
  EXPECT_EQ(token->StyleName(), QStringLiteral("Renamed"));
  EXPECT_EQ(lexer.CurrentLineStyle(), QStringLiteral("Renamed"));

  // Index 1 is S, now Renamed, behind Marked block; index 0 of the block rules is P. The built-in
  // style keeps its reference, as the last check shows.
  lexer.Formats()->Delete(1);
  lexer.BlockRules()->Delete(0);
  for (TRuleCollectionItem* r : std::initializer_list<TRuleCollectionItem*>{block, token, sub}) {
    EXPECT_EQ(r->StyleName(), QString());
    EXPECT_EQ(r->BlockName(), QString());
    EXPECT_EQ(r->Style(), nullptr);
  }
  EXPECT_EQ(block->BlockEnd(), QString());
  EXPECT_EQ(block->TreeItemStyle(), QString());
  EXPECT_EQ(block->TreeGroupStyle(), QString());
  EXPECT_EQ(lexer.CurrentLineStyle(), QString());
  EXPECT_EQ(lexer.MarkedBlockStyle(), QStringLiteral("Marked block"));
}

TEST(SyntaxModel, SubLexerRegistersItsMastersAndResetsThem)
{
  auto* owner = new TComponent;
  auto* master = new TSyntAnalyzer(owner);
  auto* sub = new TSyntAnalyzer(owner);
  TSubAnalyzerRule* r1 = master->SubAnalyzers()->Add();
  TSubAnalyzerRule* r2 = master->SubAnalyzers()->Add();
  r1->SetSyntAnalyzer(sub);
  r2->SetSyntAnalyzer(sub);
  // Two rules use sub, but its master is listed once. The entry stays until the last of those
  // rules lets go, so clearing r1 changes nothing and clearing r2 further down empties the list.
  ASSERT_EQ(sub->MasterAnalyzers(), std::vector<TSyntAnalyzer*>{master});
  r1->SetSyntAnalyzer(nullptr);
  EXPECT_EQ(sub->MasterAnalyzers().size(), 1u) << "r2 still uses it";

  TRecordingClient masterClient, subClient;
  master->AddClient(&masterClient);
  sub->AddClient(&subClient);
  // The change is made in sub alone, yet the clients of the lexer that embeds it must be reset as
  // well, once.
  sub->TokenRules()->Add();
  EXPECT_EQ(subClient.cleared, 1);
  EXPECT_EQ(masterClient.cleared, 1);
  EXPECT_EQ(masterClient.formats, 1);

  // A cycle of sub-lexers still resets each text once.
  sub->SubAnalyzers()->Add()->SetSyntAnalyzer(master);
  // Assigning {} zeroes the counters in place; the object keeps its address, so the registration
  // with the lexer still holds.
  masterClient = {};
  subClient = {};
  master->ResetClients();
  EXPECT_EQ(masterClient.cleared, 1);
  EXPECT_EQ(subClient.cleared, 1);
  EXPECT_TRUE(master->IsDeferredBlockAnalysis()) << "a cycle adds no condition";

  r2->SetSyntAnalyzer(nullptr);
  EXPECT_TRUE(sub->MasterAnalyzers().empty());
  r2->SetSyntAnalyzer(sub);
  // sub is deleted while r2 points at it, and the rule must drop the pointer. Deleting owner
  // afterwards must not meet sub again.
  delete sub;
  EXPECT_EQ(r2->SyntAnalyzer(), nullptr);
  delete owner;
}

TEST(SyntaxModel, DeferredBlockAnalysisDecision)
{
  struct Case
  {
    const char* what;
    std::function<void(TSyntAnalyzer& lexer, TSyntAnalyzer& sub)> setup;
    bool deferred;
  };
  // State changes on block rules and sub-lexer rules turn deferring off, and so does a token rule
  // with a parent block. States on a token rule alone don't. A sub-lexer that isn't deferred
  // passes that on to the lexer using it.
  const Case cases[] = {
    {"plain", [](TSyntAnalyzer&, TSyntAnalyzer&) {}, true},
    {"always sync", [](TSyntAnalyzer& l, TSyntAnalyzer&) { l.SetAlwaysSyncBlockAnal(true); }, false},
    {"block rule states", [](TSyntAnalyzer& l, TSyntAnalyzer&) { l.BlockRules()->Add()->SetStatesAdd(1); }, false},
    {"sub rule states", [](TSyntAnalyzer& l, TSyntAnalyzer&) { l.SubAnalyzers()->Add()->SetStatesRemove(1); }, false},
    {"token rule parent", [](TSyntAnalyzer& l, TSyntAnalyzer&) {
       l.BlockRules()->Add();
       l.TokenRules()->Add()->SetBlockName(QStringLiteral("Tag block rule 1"));
     }, false},
    {"token states alone", [](TSyntAnalyzer& l, TSyntAnalyzer&) { l.TokenRules()->Add()->SetStatesAdd(1); }, true},
    {"immediate sub-lexer", [](TSyntAnalyzer& l, TSyntAnalyzer& s) {
       s.SetAlwaysSyncBlockAnal(true);
       l.SubAnalyzers()->Add()->SetSyntAnalyzer(&s);
     }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // sub is destroyed before lexer, while a rule may still point at it; that relies on a dying
    // sub-lexer clearing such references.
    TSyntAnalyzer lexer, sub;
    EXPECT_TRUE(lexer.IsDeferredBlockAnalysis()); // cached before the change
    c.setup(lexer, sub);
    EXPECT_EQ(lexer.IsDeferredBlockAnalysis(), c.deferred);
  }
}

TEST(SyntaxModel, SyncFlagWhileDeferredResetsClients)
{
  PropagationFixture f;
  ASSERT_TRUE(f.lexer.IsDeferredBlockAnalysis());
  f.lexer.SetAlwaysSyncBlockAnal(true);
  // Turning the flag on ends deferring and resets the clients; turning it off again leaves the
  // count at 1, so there's no second reset.
  EXPECT_EQ(f.client.cleared, 1);
  EXPECT_FALSE(f.lexer.IsDeferredBlockAnalysis());
  f.lexer.SetAlwaysSyncBlockAnal(false);
  EXPECT_EQ(f.client.cleared, 1);
}

// ---------------------------------------------------------- names and loading

// References name items that come later in the stream (a block rule's
// end rule, a token rule's parent block), so they only resolve once the
// whole lexer has been read.
TEST(SyntaxModel, StreamRoundTripResolvesNamesAfterLoading)
{
  TSyntAnalyzer src;
  src.SetName(QStringLiteral("Lexer"));
  TSyntaxFormat* text = AddStyle(src, "Text");
  text->SetBgColor(clYellow);
  text->SetBorderColorLeft(clRed);
  text->SetFormatFlags(TFormatFlags(ffBold) | ffHidden);
  src.SetDefaultStyleName(QStringLiteral("Text"));
  TTagBlockCondition* open = src.BlockRules()->Add();
  TTagBlockCondition* close = src.BlockRules()->Add();
  close->SetDisplayName(QStringLiteral("Close"));
  close->SetBlockType(btRangeEnd);
  close->SetBlockName(open->DisplayName());
  open->SetBlockEnd(QStringLiteral("Close"));
  open->SetGrammaRuleName(QStringLiteral("root"));
  open->SetTreeItemStyle(QStringLiteral("Text"));
  TSingleTagCondition* cond = open->ConditionList()->Add();
  // Type 40 is bit 8 of the second 32-bit word, 00000100 in hex. The high word is written first,
  // which gives the 0000010000000000 looked for in the stream.
  cond->SetTokenType(40, true);
  cond->TagList()->Add(QStringLiteral("begin"));
  TSubAnalyzerRule* sub = src.SubAnalyzers()->Add();
  sub->SetBlockName(QStringLiteral("Close"));
  TTokenRule* token = src.TokenRules()->Add();
  token->SetExpression(QStringLiteral("\\w+\u00E9"));
  token->SetStyleName(QStringLiteral("Text"));
  token->SetBlockName(QStringLiteral("Close"));
  src.Gramma()->SetGramma(QStringLiteral("Root = 'x';"));
  TCodeTemplate* templ = src.CodeTemplates()->Add();
  templ->SetName(QStringLiteral("if"));
  templ->Code()->SetText(QStringLiteral("if \u00FCber then"));
  src.SampleText()->Add(QStringLiteral("sample"));

  const QByteArray stream = WriteComponentText(src);
  // The quote in the grammar is written as #39 between quoted pieces. The names checked after
  // these hold their default values and must be absent, so a default that changes alters what gets
  // written.
  for (const char* line : {"MarkedBlockStyle = 'Marked block'", "TokenTypesEx = '0000010000000000'",
                           "BorderColorLeft = clRed", "Code.Strings = (", "SampleText.Strings = (",
                           "Gramma.Gramma = 'Root = '#39'x'#39';'"})
    EXPECT_TRUE(stream.contains(line)) << line << "\n" << stream.constData();
  for (const char* absent : {"SkipSpaces", "IdleAppendDelay", "BorderTypeLeft"})
    EXPECT_FALSE(stream.contains(absent)) << absent << " equals its default";

  TSyntAnalyzer dst;
  ReadComponentText(stream, dst);
  // Writing the loaded lexer again must give the same bytes, so a written property that is lost or
  // altered in reading shows up here without a check of its own.
  EXPECT_EQ(WriteComponentText(dst), stream);
  const TTagBlockCondition* dOpen = dst.BlockRules()->Items(0);
  const TTagBlockCondition* dClose = dst.BlockRules()->Items(1);
  const TSyntaxFormat* dText = dst.Formats()->ItemByName(QStringLiteral("Text"));
  ASSERT_NE(dText, nullptr);
  EXPECT_EQ(dst.DefaultStyle(), dText);
  EXPECT_NE(dst.MarkedBlock(), nullptr);
  EXPECT_EQ(dOpen->BlockEndRule(), dClose);
  EXPECT_EQ(dClose->Block(), dOpen);
  EXPECT_EQ(dOpen->TreeItemStyleObj(), dText);
  EXPECT_EQ(dst.TokenRules()->Items(0)->Block(), dClose);
  EXPECT_EQ(dst.TokenRules()->Items(0)->Style(), dText);
  EXPECT_EQ(dst.SubAnalyzers()->Items(0)->Block(), dClose);
  EXPECT_EQ(dOpen->GrammaRule(), dst.Gramma()->Root());
  // Two null pointers would pass the comparison above, so this rules them out. The rule was named
  // "root" and is defined as "Root", so the lookup ignores case.
  ASSERT_NE(dOpen->GrammaRule(), nullptr);
  EXPECT_TRUE(dOpen->ConditionList()->Items(0)->HasTokenType(40));
  EXPECT_EQ(dst.CodeTemplates()->Items(0)->Code()->Text(), templ->Code()->Text());
  // Outside loading an unknown name gives no reference at once.
  dst.TokenRules()->Items(0)->SetStyleName(QStringLiteral("Nowhere"));
  EXPECT_EQ(dst.TokenRules()->Items(0)->StyleName(), QString());
}

TEST(SyntaxModel, ItemNamesAreUniquePerCollection)
{
  TSyntAnalyzer lexer;
  TStylesCollection* styles = lexer.Formats();
  TSyntaxFormat* s1 = styles->Add();
  TSyntaxFormat* s2 = styles->Add();
  TSyntaxFormat* s3 = styles->Add();
  EXPECT_EQ(s1->DisplayName(), QStringLiteral("Style 1"));
  EXPECT_EQ(s3->DisplayName(), QStringLiteral("Style 3"));
  // The freed number is used again: with Style 1 and Style 3 left, the next item becomes Style 2.
  styles->Delete(s2->Index());
  EXPECT_EQ(styles->Add()->DisplayName(), QStringLiteral("Style 2"));
  // Style 1 is taken, so the rename is dropped without an error and s3 keeps its name.
  s3->SetDisplayName(QStringLiteral("Style 1"));
  EXPECT_EQ(s3->DisplayName(), QStringLiteral("Style 3"));
  s3->SetDisplayName(QStringLiteral("style 1"));
  EXPECT_EQ(s3->DisplayName(), QStringLiteral("style 1")) << "names compare with case";
  EXPECT_EQ(styles->ItemByName(QStringLiteral("Style 1")), s1);
  EXPECT_EQ(styles->ItemByName(QStringLiteral("STYLE 1")), nullptr);
  EXPECT_EQ(lexer.TokenRules()->Add()->DisplayName(), QStringLiteral("Token rule 1"));
  EXPECT_EQ(lexer.BlockRules()->Add()->DisplayName(), QStringLiteral("Tag block rule 1"));
  EXPECT_EQ(lexer.SubAnalyzers()->Add()->DisplayName(), QStringLiteral("Sub lexer rule 1"));
  try {
    TSyntCollection wrong(TCodeTemplate::staticMetaObject, nullptr);
    FAIL() << "accepted a foreign item class";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Allow only TSyntCollectionItem Class"));
  }
}

// ------------------------------------------------------------ rule details

TEST(TagCondition, TokenTypeWords)
{
  struct Case
  {
    const char* what;
    std::function<void(TSingleTagCondition&)> setup;
    const char* ex;
    const char* stored;
    quint32 word0;
    bool hasTypes;
  };
  // Each group of 8 hex digits holds 32 types, the highest group first: types 0 and 33 set bit 0
  // of the low word and bit 1 of the high one, 00000002 00000001. A text shorter than 8 digits
  // leaves no types, so the earlier 5 is gone. In zzzz0001 the unreadable half counts as 0 and the
  // other half is kept. The stored text is empty while one word is enough, as TokenTypes carries
  // it.
  const Case cases[] = {
    {"types 0 and 33", [](TSingleTagCondition& c) { c.SetTokenType(0, true); c.SetTokenType(33, true); },
     "0000000200000001", "0000000200000001", 1, true},
    {"below 32 only", [](TSingleTagCondition& c) { c.SetTokenTypes(0x80000001u); }, "80000001", "", 0x80000001u, true},
    {"high bit cleared shrinks", [](TSingleTagCondition& c) { c.SetTokenType(33, true); c.SetTokenType(33, false); },
     "00000000", "", 0, false},
    {"written text", [](TSingleTagCondition& c) { c.SetTokenTypesEx(QStringLiteral("0000000A0000FFFF")); },
     "0000000A0000FFFF", "0000000A0000FFFF", 0xFFFF, true},
    {"short text", [](TSingleTagCondition& c) { c.SetTokenTypes(5); c.SetTokenTypesEx(QStringLiteral("FFFF")); },
     "00000000", "", 0, false},
    {"bad half", [](TSingleTagCondition& c) { c.SetTokenTypesEx(QStringLiteral("zzzz0001")); }, "00000001", "", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSingleTagCondition cond;
    c.setup(cond);
    EXPECT_EQ(cond.TokenTypesEx(), QString::fromLatin1(c.ex));
    EXPECT_EQ(cond.StoredTokenTypesEx(), QString::fromLatin1(c.stored));
    EXPECT_EQ(cond.TokenTypes(), c.word0);
    EXPECT_EQ(cond.HasTypes(), c.hasTypes);
  }
  TSingleTagCondition cond;
  cond.SetTokenTypesEx(QStringLiteral("0000000200000001"));
  EXPECT_TRUE(cond.HasTokenType(33));
  EXPECT_TRUE(cond.HasTokenType(0));
  EXPECT_FALSE(cond.HasTokenType(32));
  EXPECT_FALSE(cond.HasTokenType(64));
}

TEST(TagCondition, TagListSplitsAtWhiteSpaceSortedAndUnique)
{
  TSingleTagCondition cond;
  TWideStringList source;
  source.Add(QStringLiteral("begin end"));
  source.Add(QStringLiteral("case\tbegin"));
  cond.SetTagList(source);
  EXPECT_EQ(cond.TagList()->ToStringList(), QStringList({"begin", "case", "end"}));
  cond.TagList()->Add(QStringLiteral("Begin"));
  EXPECT_EQ(cond.TagList()->Count(), 4) << "case-sensitive by default";
  cond.SetIgnoreCase(true);
  cond.TagList()->Add(QStringLiteral("CASE"));
  // CASE now equals the case already listed and isn't added. Begin and begin, both accepted
  // earlier, stay side by side.
  EXPECT_EQ(cond.TagList()->Count(), 4);
}

TEST(TagCondition, MaskTagsAreLexerExpressions)
{
  struct Case
  {
    TTagConditionType type;
    const char* text;
    bool accepted;
  };
  // tcMask is content with a match at the start, so \d+ accepts 12ab by its 12; tcStrictMask needs
  // the whole text. BEGIN passes because lexer expressions ignore case.
  const Case cases[] = {
    {tcMask, "123", true},        {tcMask, "12ab", true},        {tcMask, "ab", false},
    {tcStrictMask, "123", true},  {tcStrictMask, "12ab", false}, {tcStrictMask, "BEGIN", true},
    {tcMask, "\u0663", false},   // \d is ASCII: no Arabic-Indic digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TSingleTagCondition cond;
    cond.SetCondType(c.type);
    for (const char* tag : {"(", "\\d+", "begin"}) // an invalid one first: it never matches
      cond.TagList()->Add(QString::fromLatin1(tag));
    EXPECT_EQ(cond.MaskMatches(QString::fromUtf8(c.text)), c.accepted);
  }
  TSingleTagCondition cond;
  cond.SetCondType(tcMask);
  cond.TagList()->Add(QStringLiteral("a"));
  // This call has the masks evaluated once before the list grows, so a result kept from the old
  // list would show in the next check.
  EXPECT_FALSE(cond.MaskMatches(QStringLiteral("b")));
  cond.TagList()->Add(QStringLiteral("b"));
  EXPECT_TRUE(cond.MaskMatches(QStringLiteral("b"))) << "new tags are seen";
}

TEST(BlockRule, SettersThatAdjustOtherProperties)
{
  TSyntAnalyzer lexer;
  TTagBlockCondition* other = lexer.BlockRules()->Add();
  TTagBlockCondition* rule = lexer.BlockRules()->Add();
  for (TTagBlockType type : {btTagDetect, btLineBreak}) {
    // Back to btRangeStart first: the type set in the previous round drops offset and end rule, so
    // each round needs to start from a type that lets both be set.
    rule->SetBlockType(btRangeStart);
    rule->SetBlockOffset(2);
    rule->SetBlockEnd(other->DisplayName());
    ASSERT_EQ(rule->BlockEndRule(), other);
    rule->SetBlockType(type);
    EXPECT_EQ(rule->BlockOffset(), 0);
    EXPECT_EQ(rule->BlockEnd(), QString());
  }
  rule->SetBlockType(btRangeEnd);
  rule->SetBlockOffset(2);
  EXPECT_EQ(rule->BlockOffset(), 2);
  // A text that is just a line break counts as empty; after other characters the line break is
  // kept.
  rule->SetAutoCloseText(QStringLiteral("\r\n"));
  EXPECT_EQ(rule->AutoCloseText(), QString());
  rule->SetAutoCloseText(QStringLiteral("end;\r\n"));
  EXPECT_EQ(rule->AutoCloseText(), QStringLiteral("end;\r\n"));
}

TEST(CodeTemplates, FindByNameIgnoringAsciiCase)
{
  TCodeTemplates templates;
  templates.Add()->SetName(QStringLiteral("ForLoop"));
  TCodeTemplate* t = templates.Add();
  t->SetName(QStringLiteral("Ärger"));
  EXPECT_EQ(templates.ItemByName(QStringLiteral("FORLOOP")), templates.Items(0));
  EXPECT_EQ(templates.ItemByName(QStringLiteral("Ärger")), t);
  // Case is folded for ASCII letters alone, so FORLOOP finds ForLoop but ä doesn't find Ä.
  EXPECT_EQ(templates.ItemByName(QStringLiteral("ärger")), nullptr);
  EXPECT_EQ(t->DisplayName(), QStringLiteral("Ärger"));
}

// ---------------------------------------------------- expression modifiers

TEST(LexerExpressions, RunWithLexerModifiers)
{
  TSyntAnalyzer lexer;
  TTokenRule* token = lexer.TokenRules()->Add();
  TSubAnalyzerRule* sub = lexer.SubAnalyzers()->Add();
  EXPECT_EQ(token->RegExpr().ModifierFlags(), MaskModI | MaskModG | MaskModM | MaskModX);
  struct Case
  {
    const char* expression;
    QString text;
    // Characters matched at position 1, the first of the text; 0 means no match.
    int length;
  };
  const Case cases[] = {
    {"abc", QStringLiteral("ABC"), 3},              // i on
    {"a.b", QStringLiteral("a\nb"), 0},             // s off
    {"\\w+", QStringLiteral("ab\u00E9c"), 2},       // r off: ASCII word class
    {"a b c", QStringLiteral("abc"), 3},            // x on
    {"x+?", QStringLiteral("xxx"), 1},              // g on: "?" makes it lazy
    {"^b", QStringLiteral("a\nb"), 0},              // anchored match at 1 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const QString expr = QString::fromLatin1(c.expression);
    token->SetExpression(expr);
    sub->SetStartExpression(expr);
    sub->SetEndExpression(expr);
    EXPECT_EQ(token->MatchLength(c.text, 1), c.length);
    EXPECT_EQ(sub->MatchStart(c.text, 1), c.length);
    EXPECT_EQ(sub->MatchEnd(c.text, 1), c.length);
  }
  token->SetExpression(QStringLiteral("^b"));
  EXPECT_EQ(token->MatchLength(QStringLiteral("a\nb"), 3), 1) << "m on: ^ at a line start";
}

TEST(LexerExpressions, HookReplacesTheSetupAndErrorsReachTheDisplay)
{
  const auto previous = SetLexerExprSetupHook([](TznRegExpr& e) { e.SetModifierFlags(MaskModS); });
  // The hook runs while a rule is built, so it's needed for this line alone and the previous one
  // is put back at once; later rules get the normal setup.
  TTokenRule rule;
  SetLexerExprSetupHook(previous);
  EXPECT_EQ(rule.RegExpr().ModifierFlags(), MaskModS);

  QStringList shown;
  // The provider writes to the local list shown by reference, so it must be replaced again before
  // the test ends.
  const auto provider = SetErrorProvider([&shown](const QString& m) { shown << m; });
  // The bad expression is reported through the provider, not thrown. "(a" has two characters, so
  // position 3, counted from 1, is just past its end. The rule is then marked invalid and matches
  // nothing.
  EXPECT_NO_THROW(rule.SetExpression(QStringLiteral("(a")));
  SetErrorProvider(provider);
  // the message as the engine words it, then where in the expression
  EXPECT_EQ(shown, QStringList{QStringLiteral("Do not closed sub expression (at position 3)")});
  EXPECT_TRUE(rule.IsInvalid());
  EXPECT_EQ(rule.MatchLength(QStringLiteral("a"), 1), 0);
}

} // namespace
} // namespace zn
