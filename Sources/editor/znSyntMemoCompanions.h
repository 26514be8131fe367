#pragma once
// What the editor needs of the components and dialogs that carry out the
// commands it does not perform itself. Find, replace and print components
// live in higher layers; they attach to an editor as plug-ins and implement
// these interfaces, which the editor looks up in its plug-in list. Dialogs
// and exporters of higher layers install themselves process-wide.
#include <QByteArray>
#include <QString>
#include <QPainter>
#include <QRect>
#include <functional>
#include <vector>

class QWidget;

namespace zn {

class TCustomSyntaxMemo;

// A find or a replace component. On a replace component every search
// operation replaces as well.
class ISearchCommands
{
public:
  virtual bool Replaces() const = 0;
  virtual QString FindText() const = 0;
  virtual void SetFindText(const QString& value) = 0;
  // Shows the dialog and searches.
  virtual void Execute() = 0;
  virtual bool FindNext() = 0;
  virtual bool FindPrevious() = 0;
  virtual bool FindAll() = 0;
  virtual bool FindFirst() = 0;
  virtual bool FindLast() = 0;
  virtual bool FindAgain() = 0;

protected:
  ~ISearchCommands() = default;
};

// A printer component working on the editor's text.
class IPrintCommands
{
public:
  virtual void SetPrintSelection(bool value) = 0;
  virtual void PrintAll() = 0;
  virtual void PrintPreview() = 0;
  virtual bool PageSetup() = 0;

protected:
  ~IPrintCommands() = default;
};

// A text source that holds embedded objects (pictures, controls) and
// pastes them from the clipboard; the editor asks its text source for it
// when the clipboard holds no text. Sources without it paste no objects.
class IEmbeddedObjectPaste
{
public:
  // Whether the clipboard holds an object this source can insert.
  virtual bool CanPasteObject() = 0;
  // Inserts the clipboard's object at text position Pos.
  virtual void PasteObject(int Pos) = 0;

protected:
  ~IEmbeddedObjectPaste() = default;
};

// A text source whose objects sit in the text: each takes room on its line
// in front of the character at its position (or at the line's end) and is
// painted there. Positions are text offsets; widths are pixels.
class IEmbeddedObjectSource
{
public:
  struct TSlot
  {
    int Pos = 0;
    int Width = 0;
    int Index = 0;
  };
  // The objects with positions in [Start, End], ascending, sized for lines
  // whose text is LineHeight pixels high.
  virtual void ObjectSlots(int Start, int End, int LineHeight, std::vector<TSlot>& Slots) = 0;
  virtual void PaintObject(int Index, QPainter& Canvas, const QRect& Rect) = 0;

protected:
  ~IEmbeddedObjectSource() = default;
};

// The go-to-line dialog: Line and Column (1-based) enter with the caret's
// and leave with the target; answers true on OK.
using TGotoLineDialog = std::function<bool(QWidget* Parent, int& Line, int& Column, int LineCount)>;
// Installs the dialog (the dialogs layer does this); empty removes it.
void SetGotoLineDialog(TGotoLineDialog dialog);
const TGotoLineDialog& GotoLineDialog();

// The rich text of the editor's selection for the clipboard; installed by
// the exporters. Without it no rich text is copied.
using TSelectionRtfExporter = std::function<QByteArray(TCustomSyntaxMemo& Memo)>;
void SetSelectionRtfExporter(TSelectionRtfExporter exporter);
const TSelectionRtfExporter& SelectionRtfExporter();

} // namespace zn
