#pragma once
// The text side of spelling dictionaries, without any GUI: decoding a word
// file in its encoding, the "ESWL" dictionary format, plain word import,
// the delimited values of the dictionary configuration and the edit
// distance that suggestions use. Needs QtCore only, so the readers can be
// fuzzed on their own.
#include "text/znMemoStrings.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace zn {

// Files above this size are refused rather than read into memory.
constexpr qint64 MaxWordFileSize = qint64(256) << 20;

// Bytes decoded by their byte-order mark (FF FE, FE FF, EF BB BF); without
// one, narrow text in the system code page.
struct TDecodedWordText
{
  TTextFormat Encoding = tfAnsi;
  QString Text;
};
TDecodedWordText DecodeWordText(const QByteArray& bytes);
// Text in an encoding, with that encoding's byte-order mark.
QByteArray EncodeWordText(QStringView text, TTextFormat encoding);

// Splits a narrow value the delimited-text way: double quotes group a
// field (a doubled quote inside stands for one), a blank outside quotes
// ends a field as the delimiter does, and a delimiter at the very end adds
// one empty field.
QStringList SplitDelimited(QStringView text, char delimiter = ';');
// The field in double quotes, inner quotes doubled.
QString QuoteField(const QString& field);

// The contents of a text that may be an "ESWL" dictionary.
struct TEswlText
{
  bool IsEswl = false;
  // The header's fields, each when the header has it.
  bool HasTitle = false;
  bool HasHeaderText = false;
  QString Title;
  QString HeaderText;
  // The words in file order, blank lines left out.
  std::vector<QString> Words;
};
TEswlText ParseEswl(const QString& text);
// The header line "ESWL;"title";"header"" with its CR LF, then each word
// with CR LF.
QString FormatEswl(const QString& title, const QString& headerText, const std::vector<QString>& words);

// The words of any text: maximal runs of letters, digits, "_" and the
// apostrophe, those starting with a digit left out, in text order.
std::vector<QString> ImportWordRuns(QStringView text);

// The edit distance (insertions, deletions and substitutions, each costing
// 1, comparing code units exactly) when it is at most limit, else
// limit + 1.
int BoundedEditDistance(QStringView a, QStringView b, int limit);

} // namespace zn
