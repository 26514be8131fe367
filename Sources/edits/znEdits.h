#pragma once
// Single-line syntax edits: a one-line editor control with the editor's
// highlighting, undo and keys (TCustomSyntaxEdit); the same with buttons
// inside its frame (TCustomBtnSyntaxEdit); a spin edit for numbers, dates
// and times (TCustomSpinSyntaxEdit); and a combo box whose drop-down list is
// a completion list (TCustomSyntaxComboBox).
#include "edits/znEditsValues.h"
#include "editor/znSyntMemo.h"
#include "services/znPopupCtrl.h"
#include <QBasicTimer>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace zn {

enum TButtonGlyphKind : uint8_t {
  bgDefault, bgScrollDown, bgScrollUp, bgEllipsis, bgRadioButton, bgCheckBox, bgCustomImages, bgStaticImage
};
enum TButtonLayout : uint8_t { blRight, blLeft };
enum TThemeUsing : uint8_t { tuDefault, tuDoNotUse, tuAlwaysUse };

class TCustomBtnSyntaxEdit;

// A one-line editor: no gutter, no scroll bars, Tab moves the focus, line
// breaks in inserted text become spaces, and the height follows the font.
class TCustomSyntaxEdit : public TCustomSyntaxMemo
{
  Q_OBJECT

public:
  explicit TCustomSyntaxEdit(QWidget* parent = nullptr);

  // Setting the text removes every CR LF pair, joining the lines without a
  // separator (while the control is single-line).
  QString Text() const { return TCustomSyntaxMemo::Text(); }
  void SetText(const QString& value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  // Entering the control selects the whole text.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  // The height AutoSize gives for the control's font.
  int AutoHeight() const;
  // Replaces the whole text as one undoable change.
  void ReplaceAll(const QString& value);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void AdjustHeight();
  // The text area in widget coordinates: inside the frame, below the
  // painted one-pixel strip and between the insets of the buttons.
  QRect TextAreaRect() const;
  // Room taken at the sides of the text area (the buttons' slots).
  void SetTextInsets(int left, int right);
  // Paints what lies outside the editor's own viewport; the base fills
  // the strip above the text area with the control's colour.
  virtual void PaintFrameArea(QPainter& canvas);
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  bool FAutoSize = true;
  bool FAutoSelect = true;
  int FLeftInset = 0;
  int FRightInset = 0;
};

class TSyntaxEdit : public TCustomSyntaxEdit
{
  Q_OBJECT

public:
  explicit TSyntaxEdit(QWidget* parent = nullptr) : TCustomSyntaxEdit(parent) {}
};

// One button inside an edit's frame. Changing a property lays the edit's
// buttons out again and repaints it.
class TButtonProps
{
public:
  using TNotifyEvent = std::function<void(TButtonProps* Sender)>;
  using TPaintEvent = std::function<void(TButtonProps* Sender, QPainter& Canvas, bool Pressed, bool Hot)>;

  TButtonProps(TCustomBtnSyntaxEdit* owner, int index) : FOwner(owner), FIndex(index) {}

  int Index() const { return FIndex; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Set(FVisible, v); }
  int Width() const { return FWidth; }
  void SetWidth(int v) { Set(FWidth, v); }
  TButtonGlyphKind GlyphKind() const { return FGlyphKind; }
  void SetGlyphKind(TButtonGlyphKind v) { Set(FGlyphKind, v); }
  // An image strip of ImageCount images of equal width; its bottom-left
  // pixel is the transparent colour.
  const QImage& Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& v);
  int ImageCount() const { return FImageCount; }
  void SetImageCount(int v) { Set(FImageCount, std::max(1, v)); }
  // With both set the images come from this list starting at ImageIndex.
  const std::vector<QImage>* GlyphImages() const { return FGlyphImages; }
  void SetGlyphImages(const std::vector<QImage>* v) { Set(FGlyphImages, v); }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { Set(FImageIndex, v); }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& v) { Set(FCaption, v); }
  bool Flat() const { return FFlat; }
  void SetFlat(bool v) { Set(FFlat, v); }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout v) { Set(FLayout, v); }
  // This button and the next share one slot, this one the upper half.
  bool UpDown() const { return FUpDown; }
  void SetUpDown(bool v) { Set(FUpDown, v); }
  int TrackTime() const { return FTrackTime; }
  void SetTrackTime(int v) { Set(FTrackTime, v); }
  int TrackDelay() const { return FTrackDelay; }
  void SetTrackDelay(int v) { Set(FTrackDelay, v); }
  bool Checked() const { return FChecked; }
  void SetChecked(bool v) { Set(FChecked, v); }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool v) { Set(FAutoCheck, v); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { Set(FEnabled, v); }
  Qt::CursorShape Cursor() const { return FCursor; }
  void SetCursor(Qt::CursorShape v) { FCursor = v; }
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& v) { FHint = v; }
  TThemeUsing ThemeUsing() const { return FThemeUsing; }
  void SetThemeUsing(TThemeUsing v) { Set(FThemeUsing, v); }
  // Where the button is, in the edit's widget coordinates.
  QRect Rect() const { return FRect; }

  // The picture for a state offset (0 normal, 1 disabled, 2 pressed,
  // 3 checked, 4 hot, 5 hot and checked), limited by ImageCount; null
  // when the button has no images.
  QImage StateImage(int offset) const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnTrack;
  TNotifyEvent OnMouseDown;
  TPaintEvent OnPaint;

private:
  friend class TCustomBtnSyntaxEdit;
  template <class T> void Set(T& field, const T& value)
  {
    if (field == value)
      return;
    field = value;
    Changed();
  }
  void Changed();

  TCustomBtnSyntaxEdit* FOwner;
  int FIndex;
  bool FVisible = true;
  int FWidth = 19;
  TButtonGlyphKind FGlyphKind = bgDefault;
  QImage FGlyph;
  int FImageCount = 1;
  const std::vector<QImage>* FGlyphImages = nullptr;
  int FImageIndex = -1;
  QString FCaption;
  bool FFlat = false;
  TButtonLayout FLayout = blRight;
  bool FUpDown = false;
  int FTrackTime = 0;
  int FTrackDelay = 500;
  bool FChecked = false;
  bool FAutoCheck = false;
  bool FEnabled = true;
  Qt::CursorShape FCursor = Qt::ArrowCursor;
  QString FHint;
  TThemeUsing FThemeUsing = tuDefault;
  QRect FRect;
};

// The state offset of a button's image: 1 disabled; 2 pressed; 3 checked;
// 4 hot; 5 hot and checked; 0 otherwise.
int ButtonStateOffset(bool enabled, bool pressed, bool hot, bool checked);

// An edit with buttons inside its frame, left or right of the text.
class TCustomBtnSyntaxEdit : public TCustomSyntaxEdit
{
  Q_OBJECT

public:
  explicit TCustomBtnSyntaxEdit(QWidget* parent = nullptr);
  ~TCustomBtnSyntaxEdit() override;

  int ButtonCount() const { return int(FButtons.size()); }
  TButtonProps* Button(int index) const { return FButtons[size_t(index)].get(); }
  TButtonProps* AddButton();
  // -1 when none.
  int PressedButton() const { return FPressed; }
  int HotButton() const { return FHot; }
  bool IsButtonPressed() const { return FPressed >= 0; }
  // Whether the repeat timer runs (only during a press with TrackTime).
  bool Tracking() const { return FTrackTimer.isActive(); }

  virtual void ButtonDown(int index);
  virtual void ButtonUp();
  // The first visible button whose rectangle holds the point (widget
  // coordinates); -1 for none.
  virtual int ButtonAt(int x, int y) const;
  virtual void PaintButton(QPainter& canvas, int index, bool pressed, bool hot);
  virtual void ButtonChanged(int index);

  // Lays the buttons out in their slots; runs when the size changes and
  // whenever a button changes.
  void LayoutButtons();

protected:
  void PaintFrameArea(QPainter& canvas) override;
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // Mouse input on the button strips (the widget itself, outside the
  // editor's viewport); true when it was a button's.
  bool ButtonMouse(QMouseEvent* event);
  void CancelPress();

private:
  void SetHot(int index);
  void DrawButtonFace(QPainter& canvas, const TButtonProps& b, bool pressed, bool hot);
  void DrawButtonContent(QPainter& canvas, const TButtonProps& b, bool pressed, bool hot);
  void UpdateCursor(int index);

  std::vector<std::unique_ptr<TButtonProps>> FButtons;
  // Indexes into FButtons, or -1.
  int FPressed = -1;
  int FHot = -1;
  QBasicTimer FTrackTimer;
};


class TIntTypeSelector;

class TCustomSpinSyntaxEdit : public TCustomBtnSyntaxEdit
{
  Q_OBJECT

public:
  explicit TCustomSpinSyntaxEdit(QWidget* parent = nullptr);
  ~TCustomSpinSyntaxEdit() override;

  double Value() const;
  // The value as the limits allow it: typed text beyond them is shown
  // limited only once the edit loses the focus, but a dialog reading the
  // field while it is typed in must not store more.
  double LimitedValue() const { return Limited(Value()); }
  void SetValue(double v);
  TEditValueType ValueType() const { return FValueType; }
  void SetValueType(TEditValueType value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double v) { FIncrement = v; }
  double MinValue() const { return FMinValue; }
  void SetMinValue(double v) { FMinValue = v; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double v) { FMaxValue = v; }
  bool UseMinValue() const { return FUseMinValue; }
  void SetUseMinValue(bool v) { FUseMinValue = v; }
  bool UseMaxValue() const { return FUseMaxValue; }
  void SetUseMaxValue(bool v) { FUseMaxValue = v; }
  // Only values from 1 to 19 are taken.
  int Precision() const { return FPrecision; }
  void SetPrecision(int v);
  bool ShowTypeSelector() const { return FShowTypeSelector; }
  void SetShowTypeSelector(bool v);
  bool Flat() const { return FFlat; }
  void SetFlat(bool v);
  // The locale the texts are read and written in (the default locale
  // unless set).
  QLocale Locale() const { return FLocale; }
  void SetLocale(const QLocale& value) { FLocale = value; }

  virtual void Increase();
  virtual void Decrease();
  // The caret is hidden while a button is held.
  void ButtonDown(int index) override;
  void ButtonUp() override;
  // Reads Value and writes it back: formats the text, applies the limits.
  void ApplyValue();
  // Opens the list of the three integer types below the type button.
  void ShowTypeList();
  TIntTypeSelector* TypeSelector() const { return FTypeSelector; }

  static constexpr int kUpButton = 0, kDownButton = 1, kTypeButton = 2;

  void ExecCommand(int Command, void* Data = nullptr) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  double Limited(double v) const;
  void UpdateTypeButton();
  void StepBy(bool up);

  TEditValueType FValueType = vtInteger;
  double FIncrement = 1;
  double FMinValue = 0;
  double FMaxValue = 0;
  bool FUseMinValue = false;
  bool FUseMaxValue = false;
  int FPrecision = 0;
  bool FShowTypeSelector = false;
  bool FFlat = false;
  QLocale FLocale;
  TIntTypeSelector* FTypeSelector = nullptr;
  // The caret's visibility before the press that hid it.
  bool FCaretWasVisible = true;
};

class TSpinSyntaxEdit : public TCustomSpinSyntaxEdit
{
  Q_OBJECT

public:
  explicit TSpinSyntaxEdit(QWidget* parent = nullptr) : TCustomSpinSyntaxEdit(parent) {}
};

// The list of a combo box: a completion list that shows all its items,
// one row each, whatever the text before the caret, and replaces the whole
// text of its edit with the accepted one.
class TSyntaxDropDownList : public TAutoCompletePopup
{
  Q_OBJECT

public:
  explicit TSyntaxDropDownList(TComponent* owner = nullptr);
  // Below the whole control, at least as wide as it less two pixels.
  bool PlaceAround(const QRect& anchor, QRect& popupRect) override;
  // What the list opens below, in screen coordinates.
  QRect DropRect() const { return FDropRect; }
  void SetDropRect(const QRect& value) { FDropRect = value; }
  // The item in the list's current row; -1 for none.
  int CurrentItem() const;
  // Opens below the drop rectangle.
  void Open();

protected:
  // Fills the rows with all the items and measures them.
  QSize GetPreferredSize(int LargestWidth) override;
  void AcceptItem() override;
  void DoChange() override;
  // Alt+Down closes the list it opened.
  bool EditorKey(QKeyEvent* key) override;

private:
  QRect FDropRect;
};

// The type list of a spin edit: Decimal, Hexadecimal, Binary.
class TIntTypeSelector : public TSyntaxDropDownList
{
  Q_OBJECT

public:
  explicit TIntTypeSelector(TCustomSpinSyntaxEdit* edit);

protected:
  void AcceptItem() override;

private:
  TCustomSpinSyntaxEdit* FEdit;
};

class TCustomSyntaxComboBox : public TCustomBtnSyntaxEdit
{
  Q_OBJECT

public:
  explicit TCustomSyntaxComboBox(QWidget* parent = nullptr);
  ~TCustomSyntaxComboBox() override;

  // Made on first use, with the items set so far.
  TSyntaxDropDownList* DropDownList() const;
  const QStringList& Items() const { return FItems; }
  // Also fills the list's display items: white space runs become one
  // space, leading white space goes.
  void SetItems(const QStringList& value);
  // Opens the list below the control, filled with the items.
  virtual void DropDown();
  bool IsDroppedDown() const;
  void CloseUp();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Selects the item before (-1) or after (+1) the one equal to the text.
  void SelectNeighbour(int direction);
  void ToggleList();
  void FillList() const;

  QStringList FItems;
  // The items as the list shows them: one line each.
  QStringList FDisplayItems;
  // Creating the list costs more than the rest of the control, and most
  // combo boxes are never dropped down.
  mutable std::unique_ptr<TSyntaxDropDownList> FDropDownList;
};

class TSyntaxComboBox : public TCustomSyntaxComboBox
{
  Q_OBJECT

public:
  explicit TSyntaxComboBox(QWidget* parent = nullptr) : TCustomSyntaxComboBox(parent) {}
};

} // namespace zn

namespace zn {

// Gives the find and replace forms syntax combo boxes: the search box
// highlights regular expressions and the replace box substitution
// templates while their options are on; both take the key mapping of
// single-line editors and keep texts of several lines.
void InstallSyntaxSearchBoxes();

} // namespace zn
