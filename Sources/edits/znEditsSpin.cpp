/*
 * Runs a spin edit whose value lives only in its text: reading converts the text, and setting
 * limits the number, writes it back and updates the arrow buttons. Arrow buttons and the Up and
 * Down keys share one stepping path, which picks the step from the caret position. Typed
 * characters are filtered by value type, and Enter or loss of focus rewrites what was typed in its
 * regular form.
 */
#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoStyles.h"
#include "platform/znException.h"
#include <QKeyEvent>

namespace zn {

// -- TCustomSpinSyntaxEdit

TCustomSpinSyntaxEdit::TCustomSpinSyntaxEdit(QWidget* parent) : TCustomBtnSyntaxEdit(parent)
{
  // Buttons are fetched later by index (kUpButton, kDownButton, kTypeButton), so the order of the
  // AddButton calls matters.
  TButtonProps* up = AddButton();
  up->SetUpDown(true);
  up->SetGlyphKind(bgScrollUp);
  up->SetTrackTime(100);
  TButtonProps* down = AddButton();
  down->SetGlyphKind(bgScrollDown);
  down->SetTrackTime(100);
  TButtonProps* type = AddButton();
  type->SetVisible(false);
  type->SetLayout(blLeft);
  type->SetGlyphImages(&SyntaxEditsRes().IntTypesImages());
  type->SetImageIndex(0);
  for (TButtonProps* b : {up, down}) {
    // Captured by value, because b changes with the loop while the handlers live on.
    const bool increase = b == up;
    auto step = [this, increase](TButtonProps*) { increase ? Increase() : Decrease(); };
    b->OnClick = step;
    b->OnTrack = step;
    b->OnDblClick = step;
  }
  type->OnMouseDown = [this](TButtonProps*) { ShowTypeList(); };
  TCustomSyntaxMemo::SetText(QStringLiteral("0"));
}

TCustomSpinSyntaxEdit::~TCustomSpinSyntaxEdit() { delete FTypeSelector; }

// The maximum is applied last, so it wins if the limits cross: with minimum 10 and maximum 5, a 7
// becomes 10 and then 5.
double TCustomSpinSyntaxEdit::Limited(double v) const
{
  if (FUseMinValue && v < FMinValue)
    v = FMinValue;
  if (FUseMaxValue && v > FMaxValue)
    v = FMaxValue;
  return v;
}

double TCustomSpinSyntaxEdit::Value() const
{
  try {
    // Text that converts is returned as it stands, even outside the limits; those are applied by
    // SetValue.
    return SpinValues::Read(Text(), FValueType, FLocale);
  } catch (const Exception&) {
    // Text that does not convert reads as zero within the limits.
    return Limited(0);
  }
}

void TCustomSpinSyntaxEdit::SetValue(double v)
{
  v = Limited(v);
  const QString text = SpinValues::Write(v, FValueType, FPrecision, FLocale);
  if (text != Text())
    ReplaceAll(text);
  // An arrow is disabled once its limit is reached: with a maximum of 10, setting 12 stores 10 and
  // disables the up button.
  Button(kUpButton)->SetEnabled(!(FUseMaxValue && v >= FMaxValue));
  Button(kDownButton)->SetEnabled(!(FUseMinValue && v <= FMinValue));
}

void TCustomSpinSyntaxEdit::SetValueType(TEditValueType value)
{
  if (value == FValueType)
    return;
  // Read under the old type before the switch: "10" as an integer is ten and turns into
  // hexadecimal A, whereas reading it after the switch would give sixteen.
  const double v = Value();
  FValueType = value;
  SetValue(v);
  UpdateTypeButton();
}

void TCustomSpinSyntaxEdit::SetPrecision(int v)
{
  // Values outside 1 to 19 are ignored. A new precision shows only when the value is next written.
  if (v < 1 || v > 19)
    return;
  FPrecision = v;
}

void TCustomSpinSyntaxEdit::SetShowTypeSelector(bool v)
{
  FShowTypeSelector = v;
  UpdateTypeButton();
}

void TCustomSpinSyntaxEdit::SetFlat(bool v)
{
  FFlat = v;
  Button(kUpButton)->SetFlat(v);
  Button(kDownButton)->SetFlat(v);
}

void TCustomSpinSyntaxEdit::UpdateTypeButton()
{
  TButtonProps* type = Button(kTypeButton);
  const bool integer = FValueType == vtInteger || FValueType == vtHex || FValueType == vtBinary;
  type->SetVisible(FShowTypeSelector && integer);
  // The enum values 0, 1 and 2 of the three integer types double as indexes into the images, so
  // both orders must stay alike.
  if (integer)
    type->SetImageIndex(int(FValueType));
}

void TCustomSpinSyntaxEdit::StepBy(bool up)
{
  // Taken before SetValue, which may replace the text. It picks the field to step and is limited
  // to the new length afterwards: going from "10" to "9", a caret at 2 ends at 1.
  const int caret = CaretStrPos();
  const double v = Value();
  const double step = SpinValues::Step(v, FIncrement, FValueType, Text().left(caret), up, FLocale);
  SetValue(up ? v + step : v - step);
  // The caret stays in its field.
  SetCaretStrPos(std::min(caret, TextLength()));
}

void TCustomSpinSyntaxEdit::ButtonDown(int index)
{
  // Only the first press saves the caret state; a second would save the caret as already hidden.
  if (!IsButtonPressed()) {
    FCaretWasVisible = Caret()->Visible();
    Caret()->SetVisible(false);
  }
  TCustomBtnSyntaxEdit::ButtonDown(index);
}

void TCustomSpinSyntaxEdit::ButtonUp()
{
  // Asked before the base class handles the release, so that a release without a press leaves the
  // caret alone.
  const bool pressed = IsButtonPressed();
  TCustomBtnSyntaxEdit::ButtonUp();
  if (pressed)
    Caret()->SetVisible(FCaretWasVisible);
}

void TCustomSpinSyntaxEdit::Increase() { StepBy(true); }

void TCustomSpinSyntaxEdit::Decrease() { StepBy(false); }

void TCustomSpinSyntaxEdit::ApplyValue() { SetValue(Value()); }

void TCustomSpinSyntaxEdit::ExecCommand(int Command, void* Data)
{
  if (Command == smChar && Data) {
    auto* ch = static_cast<char16_t*>(Data);
    const QChar c = SpinValues::FilterChar(QChar(*ch), FValueType, FLocale);
    if (c.isNull())
      return;
    // The filter may change the character, as with a decimal point, so a local copy is passed on
    // and the caller's data stays untouched.
    char16_t typed = c.unicode();
    TCustomBtnSyntaxEdit::ExecCommand(Command, &typed);
    return;
  }
  TCustomBtnSyntaxEdit::ExecCommand(Command, Data);
}

void TCustomSpinSyntaxEdit::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    TCustomBtnSyntaxEdit::keyPressEvent(event);
    return;
  }
  switch (key) {
  case Qt::Key_Up: Increase(); break;
  case Qt::Key_Down: Decrease(); break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    ApplyValue();
    SelectAll();
    break;
  // Returns without reaching accept below, leaving that decision to the base class.
  default: TCustomBtnSyntaxEdit::keyPressEvent(event); return;
  }
  event->accept();
}

void TCustomSpinSyntaxEdit::focusOutEvent(QFocusEvent* event)
{
  ApplyValue();
  TCustomBtnSyntaxEdit::focusOutEvent(event);
}

void TCustomSpinSyntaxEdit::ShowTypeList()
{
  // Made on first use and kept for later openings; the destructor deletes it.
  if (!FTypeSelector)
    FTypeSelector = new TIntTypeSelector(this);
  CancelPress();
  const QRect button = Button(kTypeButton)->Rect();
  FTypeSelector->SetDropRect(QRect(mapToGlobal(button.topLeft()), button.size()));
  FTypeSelector->Open();
}

} // namespace zn
