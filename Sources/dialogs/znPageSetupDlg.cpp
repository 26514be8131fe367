/*
 * Shows a printer's page settings in a dialog and writes them back only when the user confirms.
 * LoadFrom copies the values out of the printer into widgets and font members, and StoreTo reads
 * them back from there, so editing does not touch the printer. accept runs Validate first, which
 * keeps the dialog open until the four margins parse. Combo box indexes are cast straight to the
 * printer's enums, so the order of their entries matters. FShownUnits remembers which unit the
 * margin texts are in, so that UnitsChanged can convert them.
 */
#include "dialogs/znPageSetupDlg.h"
#include "dialogs/znMarkLexer.h"
#include "edits/znEdits.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "services/znPopupCtrl.h"
#include "syntax/znSyntAnal.h"
#include "platform/gui/znGraphics.h"
#include "platform/znErrors.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace zn {

namespace {

// A field is "#", other characters and "#" ("##" is a literal "#").
std::unique_ptr<TSyntAnalyzer> FieldLexer()
{
  // MarkLexer hands back the lexer's format through this pointer. It is only borrowed for styling;
  // the caller gets the lexer itself to own.
  TSyntaxFormat* style = nullptr;
  // "#" opens a comment in the lexers' expressions: it is escaped.
  auto lexer = MarkLexer(QStringLiteral("Field"), QStringLiteral("\\#[^\\#\\r\\n]+\\#"), style);
  style->SetFormatType(ftFontAttr);
  TFont font = style->Font();
  font.SetColor(clBlue);
  font.SetStyle(fsBold);
  style->SetFont(font);
  return lexer;
}

// The editor's text with plain line breaks, as the printer keeps it.
QString BoxText(const TSyntaxMemo& box)
{
  // Only CR LF pairs are replaced, so plain line feeds pass through unchanged.
  QString text = box.Text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Inches per unit, in the order of the units list.
double InchesPer(int units)
{
  // The factor turns a length into inches: 25.4 mm times 1/25.4 is 1 inch, and 500 thousandths
  // times 1/1000 is 0.5. Inches, and an index outside the list, get 1.
  switch (units) {
  case puMM: return 1 / 25.4;
  case puCM: return 1 / 2.54;
  case puThousandthsOfInches: return 1 / 1000.0;
  default: return 1;
  }
}

// Tries the user's locale first and the C locale second: a French locale takes "2,5" at the first
// try and "2.5" at the second. Empty text fails both and gives no value, which the callers must
// handle.
std::optional<double> ParseMargin(const QString& text)
{
  bool ok = false;
  double value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok)
    value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// The font changes only when the font dialog is confirmed. The result tells the button's handler
// whether the editor needs the new font.
bool PickFont(TFont& font, QWidget* parent)
{
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, FontToQFont(font), parent);
  if (ok)
    font = QFontToFont(chosen, font);
  return ok;
}

} // namespace

// Only builds and connects the widgets. The margins stay empty until LoadFrom fills them, and
// Validate refuses empty margins.
TznPageSetupDlg::TznPageSetupDlg(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("PageSetupDlg"));
  setWindowTitle(QStringLiteral("Page Setup"));
  ChooseFont = PickFont;
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  layout->addLayout(top);

  auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
  auto* marginForm = new QFormLayout(margins);
  const char* captions[4] = {"&Left:", "&Right:", "&Top:", "&Bottom:"};
  const char* names[4] = {"MarginLeft", "MarginRight", "MarginTop", "MarginBottom"};
  for (int i = 0; i < 4; ++i) {
    auto* field = new TSpinSyntaxEdit(margins);
    field->SetValueType(vtFloat);
    field->SetUseMinValue(true);
    field->SetMinValue(0);
    FMargins[size_t(i)] = field;
    FMargins[size_t(i)]->setObjectName(QLatin1String(names[i]));
    marginForm->addRow(QString::fromLatin1(captions[i]), FMargins[size_t(i)]);
  }
  FUnits = new QComboBox(margins);
  FUnits->setObjectName(QStringLiteral("Units"));
  // The entries follow TPrintUnits: LoadFrom sets the index from the printer's units, StoreTo
  // casts it back, and InchesPer switches on the same numbers.
  FUnits->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("Inch"), QStringLiteral("0.001 Inch")});
  marginForm->addRow(QStringLiteral("&Units:"), FUnits);
  // Connected after the entries are added, because adding the first one moves the index from -1 to
  // 0 and would already call UnitsChanged.
  connect(FUnits, &QComboBox::currentIndexChanged, this, &TznPageSetupDlg::UnitsChanged);
  top->addWidget(margins, 0, 0);

  auto* page = new QGroupBox(QStringLiteral("Page"), this);
  auto* pageForm = new QFormLayout(page);
  FOrientation = new QComboBox(page);
  FOrientation->setObjectName(QStringLiteral("Orientation"));
  FOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  pageForm->addRow(QStringLiteral("Or&ientation:"), FOrientation);
  FColors = new QComboBox(page);
  FColors->setObjectName(QStringLiteral("Colors"));
  FColors->addItems({QStringLiteral("RGB"), QStringLiteral("Gray Scale"), QStringLiteral("Black-and-white")});
  pageForm->addRow(QStringLiteral("C&olors:"), FColors);
  FLineNumbers = new QComboBox(page);
  FLineNumbers->setObjectName(QStringLiteral("LineNumbersPos"));
  // StoreTo casts this index to TLineNumbersPos, and the two boxes above are cast likewise, so
  // entries must keep to their enum's order.
  FLineNumbers->addItems({QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("Right"),
                          QStringLiteral("Left on odd pages"), QStringLiteral("Right on odd pages")});
  pageForm->addRow(QStringLiteral("Line numbers:"), FLineNumbers);
  top->addWidget(page, 0, 1);

  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionGrid = new QGridLayout(options);
  // LoadFrom and StoreTo address these boxes by index, so reordering the captions alone would tie
  // them to the wrong options.
  const char* optionCaptions[7] = {"&Word wrap",   "Line hi&ghlighting", "Range highlighting", "Trans&parent",
                                   "Hi&de collapsed", "Print staples",   "Print selection"};
  for (int i = 0; i < 7; ++i) {
    FOptions[size_t(i)] = new QCheckBox(QString::fromLatin1(optionCaptions[i]), options);
    // Two boxes to a row: index 5 lands in row 2, column 1, and index 6 alone in row 3.
    optionGrid->addWidget(FOptions[size_t(i)], i / 2, i % 2);
  }
  top->addWidget(options, 1, 0, 1, 2);

  auto* texts = new QGroupBox(QStringLiteral("Header and footer"), this);
  auto* textGrid = new QGridLayout(texts);
  textGrid->addWidget(new QLabel(QStringLiteral("Header"), texts), 0, 0);
  textGrid->addWidget(new QLabel(QStringLiteral("Footer"), texts), 0, 1);
  // The lexer must exist before the boxes, which receive a bare pointer to it below and do not own
  // it.
  FFieldLexer = FieldLexer();
  FHeader = new TSyntaxMemo(texts);
  FHeader->setObjectName(QStringLiteral("Header"));
  FFooter = new TSyntaxMemo(texts);
  FFooter->setObjectName(QStringLiteral("Footer"));
  for (TSyntaxMemo* box : {FHeader, FFooter}) {
    box->Gutter().SetVisible(false);
    box->SetSyntaxAnalyzer(FFieldLexer.get());
    box->setMaximumHeight(80);
  }
  for (size_t i = 0; i < FFieldLists.size(); ++i) {
    auto* list = new TAutoCompletePopup();
    list->setParent(this);
    // "#" belongs to a field's name, so "#PA" completes to "#PAGE#".
    list->OnCheckChar = [](TCustomAutoCompletePopup*, QChar c, bool& isWord) {
      // Other characters leave isWord at the value it came with.
      if (c == u'#')
        isWord = true;
    };
    list->SetStartString(QStringLiteral("#"));
    list->SetAutoSize(true);
    list->SetIntegralHeight(true);
    list->SetSyntMemo(i == 0 ? FHeader : FFooter);
    FFieldLists[i] = list;
  }
  textGrid->addWidget(FHeader, 1, 0);
  textGrid->addWidget(FFooter, 1, 1);
  layout->addWidget(texts);

  auto* fonts = new QGroupBox(QStringLiteral("Fonts"), this);
  auto* fontRow = new QHBoxLayout(fonts);
  // The font parameter is a reference to a dialog member, so the click handler writes the chosen
  // font where StoreTo later reads it. The box is null for line numbers, which have no editor to
  // restyle.
  auto fontButton = [&](const char* caption, TFont& font, TSyntaxMemo* box) {
    auto* button = new QPushButton(QString::fromLatin1(caption), fonts);
    fontRow->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, &font, box] {
      if (ChooseFont && ChooseFont(font, this) && box)
        box->SetFont(font);
    });
  };
  fontButton("&Header", FFontHeader, FHeader);
  fontButton("&Footer", FFontFooter, FFooter);
  fontButton("Line N&umbers", FFontLineNumbers, nullptr);
  layout->addWidget(fonts);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TznPageSetupDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TznPageSetupDlg::reject);
  layout->addWidget(buttons);
}

// Rounds to thousandths, then strips the tail: 2.54 becomes "2.540" and then "2.54", while 10
// becomes "10.000", "10." and finally "10". The text uses the user's locale, which ParseMargin
// tries first when reading it back.
QString TznPageSetupDlg::FormatMargin(double value)
{
  // "0.###": up to three decimals, no trailing zeros.
  QString text = QLocale().toString(std::round(value * 1000) / 1000, 'f', 3);
  const QChar point = QLocale().decimalPoint().front();
  // Zeros are cut only while a decimal point is present; without that test "10" would shrink to
  // "1".
  while (text.contains(point) && text.endsWith(u'0'))
    text.chop(1);
  if (text.endsWith(point))
    text.chop(1);
  return text;
}

// Converts through inches: 1 inch shown as mm is 1 * 1 / (1 / 25.4) = 25.4. A field that does not
// parse keeps its text. The input is the displayed, rounded text, so 1 mm becomes 0.039 inch and
// converts back to 0.991 mm.
void TznPageSetupDlg::UnitsChanged(int index)
{
  // The fields keep the same lengths in the new unit.
  for (TSpinSyntaxEdit* field : FMargins)
    if (const std::optional<double> v = ParseMargin(field->Text()))
      field->SetText(FormatMargin(*v * InchesPer(FShownUnits) / InchesPer(index)));
  // Set after the loop, which still needs the old unit for its conversion.
  FShownUnits = index;
}

TznPageSetupDlg::~TznPageSetupDlg()
{
  // The lists refer to the boxes, the boxes to the field lexer.
  for (TAutoCompletePopup* list : FFieldLists)
    delete list;
  // FFieldLexer is released after this body but before the base class deletes child widgets, so
  // leaving the boxes to Qt would let them outlive their lexer. Deleting a child also detaches it
  // from its parent, so it is not deleted twice.
  delete FHeader;
  delete FFooter;
}

void TznPageSetupDlg::LoadFrom(const TznSyntPrinter& printer)
{
  FShownUnits = printer.Units();
  {
    // The margins are filled below with numbers already in the printer's unit, so this index
    // change must not start a conversion.
    const QSignalBlocker block(FUnits);
    FUnits->setCurrentIndex(printer.Units());
  }
  const double values[4] = {printer.MarginLeft(), printer.MarginRight(), printer.MarginTop(), printer.MarginBottom()};
  for (int i = 0; i < 4; ++i)
    FMargins[size_t(i)]->SetText(FormatMargin(values[i]));
  FOrientation->setCurrentIndex(printer.Orientation());
  FColors->setCurrentIndex(printer.ColorMode());
  FLineNumbers->setCurrentIndex(printer.LineNumbersPos());
  FHeader->SetText(printer.Header());
  FFooter->SetText(printer.Footer());
  // Undo in a box thus cannot go back past the loaded text.
  for (TSyntaxMemo* box : {FHeader, FFooter})
    box->Lines().ClearUndo();
  // The two lists run in parallel: an entry is shown as "PAGE" but inserted as "#PAGE#". Whatever
  // is added to one needs its partner at the same position in the other.
  QStringList items{QStringLiteral("#PAGE#"), QStringLiteral("#TITLE#"), QStringLiteral("#DATE#"),
                    QStringLiteral("#TIME#"), QStringLiteral("#DATETIME#")};
  QStringList display{QStringLiteral("PAGE"), QStringLiteral("TITLE"), QStringLiteral("DATE"), QStringLiteral("TIME"),
                      QStringLiteral("DATETIME")};
  // The name is the part before the first "=": "Author=Ann" adds "#Author#", a string without "="
  // is a name as a whole, and "=Ann" is skipped.
  for (const QString& pair : printer.Fields()) {
    const QString name = pair.section(u'=', 0, 0);
    if (name.isEmpty())
      continue;
    items << u'#' + name + u'#';
    display << name;
  }
  for (TAutoCompletePopup* list : FFieldLists) {
    list->Items() = items;
    list->DisplayItems() = display;
  }
  FFontHeader = printer.FontHeader();
  FFontFooter = printer.FontFooter();
  FFontLineNumbers = printer.FontLineNumders();
  FHeader->SetFont(FFontHeader);
  FFooter->SetFont(FFontFooter);
  const TSyntMemoPrintOptions o = printer.Options();
  FOptions[0]->setChecked(o.testFlag(mpWordWrap));
  FOptions[1]->setChecked(o.testFlag(mpLineHighlight));
  FOptions[2]->setChecked(o.testFlag(mpBlockHighlight));
  // Shown inverted: the box says transparent, the flag says the background colour is printed.
  // StoreTo inverts it back.
  FOptions[3]->setChecked(!o.testFlag(mpBackColor));
  FOptions[4]->setChecked(o.testFlag(mpHideCollapsed));
  FOptions[5]->setChecked(o.testFlag(mpBlockStaples));
  FOptions[6]->setChecked(printer.PrintSelection());
}

void TznPageSetupDlg::StoreTo(TznSyntPrinter& printer) const
{
  // The unit goes first, since the margin numbers that follow are expressed in it.
  printer.SetUnits(TPrintUnits(FUnits->currentIndex()));
  // Values that do not parse were refused by Validate; margins inside the
  // unprintable area are ignored by the printer.
  const std::optional<double> v[4] = {ParseMargin(FMargins[0]->Text()), ParseMargin(FMargins[1]->Text()),
                                      ParseMargin(FMargins[2]->Text()), ParseMargin(FMargins[3]->Text())};
  // A margin without a value is not written, so the printer keeps its own.
  if (v[0])
    printer.SetMarginLeft(*v[0]);
  if (v[1])
    printer.SetMarginRight(*v[1]);
  if (v[2])
    printer.SetMarginTop(*v[2]);
  if (v[3])
    printer.SetMarginBottom(*v[3]);
  printer.SetOrientation(TPrinterOrientation(FOrientation->currentIndex()));
  printer.SetColorMode(TPrintColorMode(FColors->currentIndex()));
  printer.SetLineNumbersPos(TLineNumbersPos(FLineNumbers->currentIndex()));
  printer.SetHeader(BoxText(*FHeader));
  printer.SetFooter(BoxText(*FFooter));
  printer.SetFontHeader(FFontHeader);
  printer.SetFontFooter(FFontFooter);
  printer.SetFontLineNumders(FFontLineNumbers);
  // Starts with no flags set, so the printer's options come from the six boxes alone and are not
  // merged with its previous ones.
  TSyntMemoPrintOptions o;
  o.setFlag(mpWordWrap, FOptions[0]->isChecked());
  o.setFlag(mpLineHighlight, FOptions[1]->isChecked());
  o.setFlag(mpBlockHighlight, FOptions[2]->isChecked());
  o.setFlag(mpBackColor, !FOptions[3]->isChecked());
  o.setFlag(mpHideCollapsed, FOptions[4]->isChecked());
  o.setFlag(mpBlockStaples, FOptions[5]->isChecked());
  printer.SetOptions(o);
  // Printing the selection is a property of its own in the printer, not one of the option flags.
  printer.SetPrintSelection(FOptions[6]->isChecked());
  printer.MarkChanged();
}

// Checks left, right, top, bottom and stops at the first failure, so the user sees one message at
// a time. The text is selected so that typing replaces it.
bool TznPageSetupDlg::Validate()
{
  for (TSpinSyntaxEdit* field : FMargins)
    if (!ParseMargin(field->Text())) {
      MessageDlg(QStringLiteral("Invalid value"), mtError, mbOK, QStringLiteral("Error"));
      field->setFocus();
      field->SelectAll();
      return false;
    }
  return true;
}

// The OK button arrives here; a failed check skips the base call and leaves the dialog open.
void TznPageSetupDlg::accept()
{
  if (Validate())
    QDialog::accept();
}

void InstallPageSetupDialog()
{
  TznSyntPrinter::SetPageSetupLauncher([](TznSyntPrinter& printer) {
    TznPageSetupDlg dialog(QApplication::activeWindow());
    dialog.LoadFrom(printer);
    // On cancel the printer has not been written to at all, and false tells the caller so.
    if (dialog.exec() != QDialog::Accepted)
      return false;
    dialog.StoreTo(printer);
    return true;
  });
}

} // namespace zn
