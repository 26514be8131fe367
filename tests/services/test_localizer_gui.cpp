/*
 * Checks a localizer that rewrites the properties of existing Qt windows from a list of
 * assignments and a dictionary. The fixture gives each of its tests a fresh localizer, loaded with
 * Translation() but not yet enabled. A test then builds a window, enables or calls the localizer
 * and reads the window's properties back. The stream test goes another way: it writes language
 * files to disk and lets a component text name them. Enabling a localizer and the queue of windows
 * waiting for translation are shared by all localizers, so it matters in each test whether the
 * window or the enabling comes first.
 */
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "platform/znComponentStream.h"
#include "platform/znPersistent.h"
#include "services/znLocalizer.h"
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace zn {

// A window class of the tests' own, with a string-list property.
class TTestDlg : public QDialog
{
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
public:
  // The object names are the middle part of the assignment keys, so renaming a child here cuts it
  // off from Translation(). Button1 and actOpen both start as "Open", but only actOpen has an
  // assignment, which lets the tests tell the dictionary's work from that of the assignments.
  TTestDlg()
  {
    auto* label = new QLabel(QStringLiteral("Hello"), this);
    label->setObjectName(QStringLiteral("Label1"));
    auto* edit = new QLineEdit(QStringLiteral("keep me"), this);
    edit->setObjectName(QStringLiteral("Edit1"));
    auto* button = new QPushButton(QStringLiteral("Open"), this);
    button->setObjectName(QStringLiteral("Button1"));
    auto* action = new QAction(QStringLiteral("Open"), this);
    action->setObjectName(QStringLiteral("actOpen"));
    // A child that is no part of the interface. Its interval of 100 has to survive the entry that
    // asks for 5.
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(100);
    setWindowTitle(QStringLiteral("Test"));
  }
  QStringList Items() const { return FItems; }
  void SetItems(const QStringList& items) { FItems = items; }
  // Reads the visible text of a child through the property system, so one call serves labels,
  // edits, buttons and actions. The name has to be that of an existing child.
  QString Text(const char* name) const
  {
    QObject* child = findChild<QObject*>(QLatin1String(name));
    return child->property(qobject_cast<QAction*>(child) || qobject_cast<QLabel*>(child) ||
                               qobject_cast<QLineEdit*>(child) || qobject_cast<QPushButton*>(child)
                             ? "text"
                             : "windowTitle")
      .toString();
  }

private:
  QStringList FItems{QStringLiteral("one")};
};

// An item of a collection, a plain object and a component held by a
// window's properties: the dictionary reaches the first two.
class TLocTestItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
  // Q_INVOKABLE makes the constructor callable through the meta-object, which is what the holder
  // hands to its collection as the item class.
  Q_INVOKABLE explicit TLocTestItem(zn::TCollection* collection = nullptr) : TCollectionItem(collection) {}
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value) { FCaption = value; }

private:
  QString FCaption;
};

// A plain QObject whose Back property leads to the window again. A walk through object properties
// therefore meets a cycle here and has to recognise it in order to end.
class TLocTestPart : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(QObject* Back READ Back)
public:
  QString Title() const { return FTitle; }
  void SetTitle(const QString& value) { FTitle = value; }
  // Refers back to the window that holds it.
  QObject* Back() const { return parent(); }

private:
  QString FTitle = QStringLiteral("Open");
};

// Starts with the same "Open" as TLocTestPart but derives from TComponent, so a different outcome
// for the two comes from the base class.
class TLocTestData : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
  QString Text() const { return FText; }
  void SetText(const QString& value) { FText = value; }

private:
  QString FText = QStringLiteral("Open");
};

class TLocTestHolder : public QDialog
{
  Q_OBJECT
  Q_PROPERTY(zn::TCollection* Items READ Items)
  Q_PROPERTY(QObject* Part READ Part)
  Q_PROPERTY(QObject* Data READ Data)
public:
  TLocTestHolder() : FItems(TLocTestItem::staticMetaObject, this)
  {
    // The parent is set so that Back() has a window to return.
    FPart.setParent(this);
    static_cast<TLocTestItem*>(FItems.Add())->SetCaption(QStringLiteral("Open"));
    static_cast<TLocTestItem*>(FItems.Add())->SetCaption(QStringLiteral("Other"));
  }
  // FPart is a member and not a heap object, so it must be out of the child list before the base
  // class destructor deletes the children.
  ~TLocTestHolder() override { FPart.setParent(nullptr); }
  TCollection* Items() { return &FItems; }
  QObject* Part() { return &FPart; }
  QObject* Data() { return &FData; }
  TLocTestItem* Item(int index) { return static_cast<TLocTestItem*>(FItems.Items(index)); }
  TLocTestPart FPart;
  TLocTestData FData;

private:
  TCollection FItems;
};

namespace {

QStringList Translation()
{
  // An entry with three parts addresses a named child, one with two the window itself. Caption
  // stands for a label's text as well as a window's title, quotes around a value are dropped, and
  // a bar separates the strings of a list: "eins|zwei" becomes two items. The value "$" is the
  // keep item, which shields Edit1.Text from the entry after it.
  return {
    QStringLiteral("[TTestDlg]"),
    QStringLiteral("TTestDlg.Label1.Caption=Hallo"),
    QStringLiteral("TTestDlg.actOpen.Caption='Öffnen'"),
    QStringLiteral("TTestDlg.Caption=Prüfung"),
    QStringLiteral("TTestDlg.Items=eins|zwei"),
    QStringLiteral("TTestDlg.Label1.Margin=abc"),       // wrong type: skipped
    QStringLiteral("TTestDlg.Missing.Caption=x"),       // no such control
    QStringLiteral("TTestDlg.Edit1.Text=$"),
    QStringLiteral("TTestDlg.Edit1.Text=changed"),      // undone by the keep item
    QStringLiteral("TUnknown.Label1.Caption=x"),
    QStringLiteral("TTestDlg.Timer1.Interval=5"),       // not a part of the interface
    QStringLiteral("QWidget.Hint=Basis"),               // an ancestor's list applies too
    QStringLiteral("[Dictionary]"),
    QStringLiteral("#'Open'#'Auf'"),
  };
}

struct LocalizerGui : ::testing::Test
{
  void SetUp() override
  {
    // The localizer is left disabled, because several tests need to build a window or set options
    // before it starts to act.
    Localizer = std::make_unique<TznLocalizer>();
    Localizer->SetProperties(Translation());
  }
  std::unique_ptr<TznLocalizer> Localizer;
};

TEST_F(LocalizerGui, AppliesAssignmentsToAnOpenWindow)
{
  TTestDlg window;
  EXPECT_FALSE(Localizer->LocalizeForm(&window)) << "a disabled localizer changes nothing";
  EXPECT_EQ(window.Text("Label1"), QStringLiteral("Hello"));

  // The window is never shown in this test. That it exists is enough for enabling to translate it,
  // without another call of LocalizeForm.
  Localizer->SetEnabled(true);
  EXPECT_EQ(window.Text("Label1"), QStringLiteral("Hallo"));
  EXPECT_EQ(window.Text("actOpen"), QStringLiteral("Öffnen"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Prüfung"));
  EXPECT_EQ(window.Items(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
  EXPECT_EQ(window.toolTip(), QStringLiteral("Basis"));
  // "abc" cannot become a number, so the margin keeps its 0 and the entries after it are still
  // applied.
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label1"))->margin(), 0);
  EXPECT_EQ(window.Text("Edit1"), QStringLiteral("keep me"));
  EXPECT_EQ(window.findChild<QTimer*>(QStringLiteral("Timer1"))->interval(), 100);
  // Without loUseDictionary the dictionary stays unused.
  EXPECT_EQ(window.Text("Button1"), QStringLiteral("Open"));
}

TEST_F(LocalizerGui, DictionaryTranslatesExactTextsOnly)
{
  // The dictionary has to be switched on before SetEnabled(true), since that call is what
  // translates the window here.
  Localizer->SetOptions(loAutoLocalize | loUseDictionary);
  TTestDlg window;
  // The text contains the dictionary key "Open" but is not equal to it, so it must come through
  // untouched.
  auto* label = new QLabel(QStringLiteral("Open file"), &window);
  Localizer->SetEnabled(true);
  EXPECT_EQ(window.Text("Button1"), QStringLiteral("Auf"));
  EXPECT_EQ(label->text(), QStringLiteral("Open file"));
  // Assignments come after the dictionary.
  EXPECT_EQ(window.Text("actOpen"), QStringLiteral("Öffnen"));
  // Translate() asks this localizer, while the static TranslateText() goes through the enabled
  // one. A text without an entry, such as "Close", comes back as it was given.
  EXPECT_EQ(Localizer->Translate(QStringLiteral("Open")), QStringLiteral("Auf"));
  EXPECT_EQ(TznLocalizer::TranslateText(QStringLiteral("Open")), QStringLiteral("Auf"));
  EXPECT_EQ(TznLocalizer::TranslateText(QStringLiteral("Close")), QStringLiteral("Close"));
}

TEST_F(LocalizerGui, DictionaryReachesHeldObjectsAndCollectionItemsButNoComponents)
{
  Localizer->SetOptions(loAutoLocalize | loUseDictionary);
  Localizer->SetEnabled(true);
  // Built after the localizer was enabled, so the explicit TranslateStrings() call is what changes
  // it.
  TLocTestHolder window;
  EXPECT_TRUE(Localizer->TranslateStrings(&window));
  EXPECT_EQ(window.Item(0)->Caption(), QStringLiteral("Auf"));
  EXPECT_EQ(window.Item(1)->Caption(), QStringLiteral("Other"));
  EXPECT_EQ(window.FPart.Title(), QStringLiteral("Auf"));
  EXPECT_EQ(window.FData.Text(), QStringLiteral("Open")) << "a component keeps its data";
}

// A localizer read from a window layout: nothing happens while the stream
// is read; afterwards the file is loaded and an enabled localizer applied.
QByteArray LayoutOf(const QString& fileName, int options)
{
  return "object Localizer1: TznLocalizer\r\n  FileName = '" + fileName.toUtf8() + "'\r\n  Options = " +
         QByteArray::number(options) + "\r\n  Enabled = True\r\nend\r\n";
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
  // The file is flushed and closed when this object goes out of scope, so a caller can read it
  // right after the call. A failed assertion leaves only this helper, not the test that called it.
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(LocalizerStream, FileNameAndEnabledTakeEffectAfterTheStreamAndAutoLoadUsesTheProgramsFile)
{
  QTemporaryDir dir;
  const QString named = dir.filePath(QStringLiteral("Named.lng"));
  WriteFile(named, "1\r\nTTestDlg.Label1.Caption=Named\r\n");
  TTestDlg window;
  {
    // The inner scope ends this localizer before the next one is read. The window stays, so its
    // label still says "Named" when the later blocks begin.
    TznLocalizer localizer;
    ReadComponentText(LayoutOf(named, loAutoLocalize), localizer);
    EXPECT_EQ(localizer.FileName(), named);
    EXPECT_EQ(window.Text("Label1"), QStringLiteral("Named"));
  }

  // With loAutoLoadFile the streamed name gives way to the program's file,
  // here missing: nothing is loaded, and the named file is not read either.
  const QString own = TznLocalizer::ProgramLanguageFile();
  // The test writes and later removes this file beside the program, so it stops here if one is
  // already there.
  ASSERT_FALSE(QFileInfo::exists(own)) << own.toStdString();
  {
    TznLocalizer localizer;
    ReadComponentText(LayoutOf(named, loAutoLocalize | loAutoLoadFile), localizer);
    EXPECT_EQ(localizer.FileName(), own);
    // The window cannot show which file was skipped, as its label already says "Named". The empty
    // class table can.
    EXPECT_TRUE(localizer.Parsed().Classes.empty());
  }
  WriteFile(own, "1\r\nTTestDlg.Label1.Caption=Own\r\n");
  {
    TznLocalizer localizer;
    ReadComponentText(LayoutOf(named, loAutoLocalize | loAutoLoadFile), localizer);
    EXPECT_EQ(window.Text("Label1"), QStringLiteral("Own"));
  }
  // A file left behind would make the assertion above fail on the next run.
  QFile::remove(own);
}

TEST_F(LocalizerGui, WindowShownLaterIsLocalizedWhenItsEventIsHandled)
{
  Localizer->SetEnabled(true);
  TTestDlg window;
  // Showing only puts the window in a queue. Its label stays "Hello" until the event loop runs,
  // and then the count falls from 1 to 0.
  window.show();
  EXPECT_EQ(TznLocalizer::PendingWindows(), 1);
  EXPECT_EQ(window.Text("Label1"), QStringLiteral("Hello"));
  QApplication::processEvents();
  EXPECT_EQ(TznLocalizer::PendingWindows(), 0);
  EXPECT_EQ(window.Text("Label1"), QStringLiteral("Hallo"));

  // A window that goes before the queue is handled leaves nothing behind.
  {
    // Destroyed while still waiting. The count must be 0 at once, and the processEvents() call
    // after it shows that nothing still refers to the dead window.
    TTestDlg gone;
    gone.show();
  }
  EXPECT_EQ(TznLocalizer::PendingWindows(), 0);
  QApplication::processEvents();
}

TEST_F(LocalizerGui, EnablingOneDisablesTheOthersAndDisablingKeepsTranslations)
{
  TznLocalizer other;
  other.SetEnabled(true);
  TTestDlg window;
  // Only one localizer can be enabled at a time, so this call switches the other one off.
  Localizer->SetEnabled(true);
  EXPECT_FALSE(other.Enabled());
  Localizer->SetEnabled(false);
  EXPECT_EQ(window.Text("Label1"), QStringLiteral("Hallo"));
  // With no localizer enabled the static call returns its argument, although the window keeps the
  // translation it already got.
  EXPECT_EQ(TznLocalizer::TranslateText(QStringLiteral("Open")), QStringLiteral("Open"));
}

TEST_F(LocalizerGui, PictureValuesNeedAPictureClass)
{
  QPixmap pixmap(4, 3);
  pixmap.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  pixmap.save(&buffer, "PNG");
  // Builds a picture value: one byte with the length of the class name, the name, then the image
  // data, all as hex digits in braces. "TFrame" thus begins with 06 and "TBitmap" with 07.
  auto value = [&png](const QByteArray& className) {
    const QByteArray bytes = char(className.size()) + className + png;
    return QStringLiteral("TTestDlg.Label1.Pixmap={%1}").arg(QString::fromLatin1(bytes.toHex()));
  };
  Localizer->SetProperties({value("TFrame")});
  Localizer->SetEnabled(true);
  TTestDlg window;
  auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
  Localizer->LocalizeForm(&window);
  EXPECT_TRUE(label->pixmap().isNull());
  // The image bytes are the same as before and only the class name differs, so the name alone
  // decides whether the picture is taken.
  Localizer->SetProperties({value("TBitmap")});
  EXPECT_TRUE(Localizer->LocalizeForm(&window));
  EXPECT_EQ(label->pixmap().size(), QSize(4, 3));
}

TEST_F(LocalizerGui, LoadAndSaveLanguageFiles)
{
  EXPECT_THROW(Localizer->LoadLanguage(QStringLiteral("/nonexistent/German.lng")), Exception);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("German.lng"));
  Localizer->SetCharset(204);
  Localizer->SaveLanguage(file);
  TznLocalizer read;
  read.LoadLanguage(file);
  EXPECT_EQ(read.Charset(), 204);
  // The sizes are compared with each other and not with a number, so entries can be added to
  // Translation() without touching this test. The dictionary count below is fixed at the one pair
  // in the list.
  EXPECT_EQ(read.Parsed().Classes.at(QStringLiteral("TTestDlg")).size(),
            Localizer->Parsed().Classes.at(QStringLiteral("TTestDlg")).size());
  EXPECT_EQ(read.Parsed().Dictionary.Count(), 1);
}

} // namespace
} // namespace zn

#include "test_localizer_gui.moc"
