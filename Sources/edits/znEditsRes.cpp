#include "edits/znEditsRes.h"
#include "input/znKeyMap.h"
#include "platform/znStream.h"
#include "syntax/znSyntAnal.h"
#include <QCoreApplication>
#include <QPainter>

namespace zn {

namespace {

// The lexers are kept in the library's own text form, so they read exactly
// like a lexer file and go through the same reader.
const char* const kRegExpressionsLexer = R"lcf(object RegExpressions: TSyntAnalyzer
  Formats = <
    item
      DisplayName = 'Default'
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = []
      FormatType = ftCustomFont
    end
    item
      DisplayName = 'Marked block'
      Font.Color = clHighlightText
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = []
      BgColor = clHighlight
      FormatType = ftColor
    end
    item
      DisplayName = 'Comment'
      Font.Color = clRed
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsItalic]
    end
    item
      DisplayName = 'Modifiers'
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold, fsUnderline]
    end
    item
      DisplayName = 'Key chars'
      Font.Color = clBlue
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
    end
    item
      DisplayName = 'block {}'
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      FormatFlags = [ffBold, ffUnderline, ffStrikeOut, ffReadOnly, ffHidden]
    end
    item
      DisplayName = 'Brackets'
      Font.Color = clMaroon
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = []
    end
    item
      DisplayName = 'Repeaters'
      Font.Color = clNavy
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
    end
    item
      DisplayName = 'Chars'
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = []
      BgColor = 14483420
      BorderColorTop = clSilver
      BorderColorBottom = clSilver
    end
    item
      DisplayName = 'Char class'
      Font.Color = clBlue
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = []
      BgColor = 14483420
      BorderColorLeft = clSilver
      BorderColorTop = clSilver
      BorderColorRight = clSilver
      BorderColorBottom = clSilver
    end
    item
      DisplayName = 'Brackets highlight'
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      BgColor = 14221258
      BorderTypeLeft = blSolid
      BorderColorLeft = clGray
      BorderTypeTop = blSolid
      BorderColorTop = clGray
      BorderTypeRight = blSolid
      BorderColorRight = clGray
      BorderTypeBottom = blSolid
      BorderColorBottom = clGray
    end>
  TokenRules = <
    item
      DisplayName = 'Comment (?# )'
      StyleName = 'Comment'
      TokenType = 1
      Expression = '\(\?\#.*?\)'
    end
    item
      DisplayName = 'Modifiers'
      StyleName = 'Modifiers'
      Expression = '\(\?[^=!<].*?\)'
    end
    item
      DisplayName = 'Lookaround Start'
      StyleName = 'Brackets'
      TokenType = 2
      Expression = '\(\?<?[!=]'
    end
    item
      DisplayName = 'Block {}'
      StyleName = 'block {}'
      Expression = '\{.+?\}'
    end
    item
      DisplayName = 'Repeaters'
      StyleName = 'Repeaters'
      Expression = '[\+\*\?]\??'
    end
    item
      DisplayName = 'Bracket open'
      StyleName = 'Brackets'
      TokenType = 2
      Expression = '[\[\(]'
    end
    item
      DisplayName = 'Bracket close'
      StyleName = 'Brackets'
      TokenType = 3
      Expression = '[\]\)]'
    end
    item
      DisplayName = 'Key chars'
      StyleName = 'Key chars'
      Expression = '[\.\|\$\^]'
    end
    item
      DisplayName = 'Key as char'
      StyleName = 'Char class'
      Expression = '\\.'
    end
    item
      DisplayName = 'Comment #'
      StyleName = 'Comment'
      Expression = '\#.*($|\Z)'
    end
    item
      DisplayName = 'Text'
      StyleName = 'Chars'
      Expression = '[^\\\+\*\?\^\$\[\]\{\}\(\)\|\.\s\#]+'#13#10
    end>
  BlockRules = <
    item
      DisplayName = 'Bracket open'
      StyleName = 'Brackets highlight'
      ConditionList = <
        item
          TokenTypes = 4
        end>
      BlockEnd = 'Bracket close'
      NotCollapsed = True
      DisplayInTree = False
      DynHighlight = dhBound
      HighlightPos = cpRange
      DynSelectMin = True
      IgnoreAsParent = False
    end
    item
      DisplayName = 'Bracket close'
      BlockType = btRangeEnd
      ConditionList = <
        item
          TokenTypes = 8
        end>
      HighlightPos = cpAny
      IgnoreAsParent = False
    end>
  TokenTypeNames.Strings = (
    'Unknown'
    'Comment'
    'Sub Start'
    'Sub End')
  MarkedBlockStyle = 'Marked block'
  DefaultStyleName = 'Default'
  LexerName = 'Regular expressions'
  FullRefreshSize = 1000
end
)lcf";

const char* const kSubstituteTemplLexer = R"lcf(object SubstituteTempl: TSyntAnalyzer
  Formats = <
    item
      DisplayName = 'Marked block'
      Font.Color = clHighlightText
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = []
      BgColor = clHighlight
      FormatType = ftColor
    end
    item
      DisplayName = 'sub-expression'
      Font.Color = clBlue
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      BgColor = 15790335
      BorderTypeLeft = blDot
      BorderColorLeft = clSilver
      BorderTypeTop = blDot
      BorderColorTop = clSilver
      BorderTypeRight = blDot
      BorderColorRight = clSilver
      BorderTypeBottom = blDot
      BorderColorBottom = clSilver
    end
    item
      DisplayName = 'Excape character'
      Font.Height = -13
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
    end>
  TokenRules = <
    item
      DisplayName = 'Sub-expression'
      StyleName = 'sub-expression'
      Expression = '\\\d'
    end
    item
      DisplayName = 'Excape char'
      StyleName = 'Excape character'
      TokenType = 2
      Expression = '\\.'
    end
    item
      DisplayName = 'Any Text'
      Expression = '[^\\]+'
    end>
  BlockRules = <>
  TokenTypeNames.Strings = (
    'Unknown'
    'Sub-Expression'
    'Excape char')
  MarkedBlockStyle = 'Marked block'
end
)lcf";

std::unique_ptr<TSyntAnalyzer> ReadLexer(const char* text)
{
  auto lexer = std::make_unique<TSyntAnalyzer>();
  TMemoryStream stream{QByteArray(text)};
  lexer->LoadFromStream(stream);
  return lexer;
}

// A 16x16 symbol: a framed square with a short label.
QImage TypeImage(const QString& label, QColor tint)
{
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(tint.darker(150));
  p.setBrush(tint.lighter(170));
  p.drawRect(0, 0, 15, 15);
  QFont font;
  font.setPixelSize(label.size() > 1 ? 8 : 11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(tint.darker(200));
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, label);
  return image;
}

struct TCommandSpan
{
  int First, Last;
};

// Folding, bookmarks, markers and bracket jump, macros, go to line,
// printing, find, replace, incremental search, block copy and move, popups.
constexpr TCommandSpan kMultiLineOnly[] = {
  {520, 528}, {532, 532}, {401, 420}, {430, 433}, {570, 573}, {564, 564},
  {630, 633}, {600, 608}, {610, 616}, {550, 550}, {640, 642}, {700, 705},
};

std::unique_ptr<TSyntKeyMapping> SingleLineKeyMapping()
{
  auto mapping = std::make_unique<TSyntKeyMapping>();
  mapping->LoadDefaults();
  TznCommandItems* items = mapping->Items();
  for (int i = items->Count() - 1; i >= 0; --i)
    if (IsMultiLineOnlyCommand(items->Items(i)->Command()))
      items->Delete(i);
  return mapping;
}

TSyntaxEditsRes* gEditsRes = nullptr;

void DestroyEditsRes()
{
  delete gEditsRes;
  gEditsRes = nullptr;
}

} // namespace

bool IsMultiLineOnlyCommand(int command)
{
  for (const TCommandSpan& span : kMultiLineOnly)
    if (command >= span.First && command <= span.Last)
      return true;
  return false;
}

TSyntaxEditsRes::TSyntaxEditsRes()
  : FIntTypesImages{TypeImage(QStringLiteral("10"), QColor(0, 110, 0)), TypeImage(QStringLiteral("H"), QColor(0, 60, 170)),
                    TypeImage(QStringLiteral("01"), QColor(150, 60, 0))},
    FRegExpressions(ReadLexer(kRegExpressionsLexer)),
    FSubstituteTempl(ReadLexer(kSubstituteTemplLexer)),
    FCtrlKeyMapping(SingleLineKeyMapping())
{
}

TSyntaxEditsRes::~TSyntaxEditsRes() = default;

TSyntaxEditsRes& SyntaxEditsRes()
{
  if (!gEditsRes) {
    gEditsRes = new TSyntaxEditsRes;
    // Gone with the application, before the statics its objects rely on.
    if (QCoreApplication::instance())
      qAddPostRoutine(DestroyEditsRes);
  }
  return *gEditsRes;
}

} // namespace zn
