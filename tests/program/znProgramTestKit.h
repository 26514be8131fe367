#pragma once
// Shared fixtures of the program tests: scripted answers to message boxes,
// captured error boxes, and a temporary program folder for the settings
// files.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "platform/znErrors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QAction>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zn::testing {

// Answers message boxes from a script, first to last, and records what was
// asked. A question beyond the script fails the test and is cancelled.
class TScriptedAnswers
{
public:
  explicit TScriptedAnswers(std::deque<int> answers = {}) : FAnswers(std::move(answers))
  {
    FPrevious = SetMessageProvider([this](const TMessageRequest& request) {
      Asked.push_back(request);
      if (FAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << request.Text.toStdString();
        return int(mrCancel);
      }
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    });
  }
  ~TScriptedAnswers() { SetMessageProvider(FPrevious); }
  void Add(int answer) { FAnswers.push_back(answer); }
  size_t Left() const { return FAnswers.size(); }

  std::vector<TMessageRequest> Asked;

private:
  std::deque<int> FAnswers;
  TMessageProvider FPrevious;
};

class TCapturedErrors
{
public:
  TCapturedErrors()
  {
    FPrevious = SetErrorProvider([this](const QString& message) { Messages.append(message); });
  }
  ~TCapturedErrors() { SetErrorProvider(FPrevious); }
  QStringList Messages;

private:
  TErrorProvider FPrevious;
};

// A folder that stands for the program's own: the program is "zn_edit"
// in it, so its settings files are "zn_edit.ini" and so on.
class TProgramFolder
{
public:
  QString Path(const QString& name) const { return QDir(FDir.path()).filePath(name); }
  QString Program() const { return Path(QStringLiteral("zn_edit")); }
  void Write(const QString& name, const QByteArray& bytes) const
  {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray Read(const QString& name) const
  {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool Exists(const QString& name) const { return QFile::exists(Path(name)); }
  QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files, QDir::Name); }

private:
  QTemporaryDir FDir;
};

// A main window on the folder; Save As answers with the next name of
// SaveAsNames (or cancels when none is left).
struct TMainWindowFixture
{
  explicit TMainWindowFixture(const QStringList& params = {})
    : Window(std::make_unique<TSyntEditMain>(TProgramFiles(Folder.Program())))
  {
    Window->SetParameters(params);
    Window->SaveDialogHook = [this](QString& fileName, int&, const QString&) {
      if (SaveAsNames.isEmpty())
        return false;
      fileName = SaveAsNames.takeFirst();
      return true;
    };
  }

  // A modified document holding text, titled after name when given.
  TEditorFrame* ModifiedDocument(const QString& text, const QString& name = {})
  {
    TEditorFrame* frame = Window->NewDocument();
    if (!name.isEmpty()) {
      Folder.Write(name, "");
      frame->LoadFile(Folder.Path(name));
    }
    frame->EditorMaster()->InsertText(text);
    return frame;
  }

  TProgramFolder Folder;
  QStringList SaveAsNames;
  std::unique_ptr<TSyntEditMain> Window;
};

// A file the build put beside the program (the lexer library, a
// translation); empty when it is missing.
inline QByteArray ShippedFile(const QString& name)
{
  QFile file(QFileInfo(QStringLiteral(ZN_EDIT_PATH)).dir().filePath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// Triggers action and runs body on the modal dialog of class D once it
// shows; body decides how it ends. False when no such dialog showed.
template <class D> bool RunModal(QAction* action, const std::function<void(D&)>& body)
{
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (QWidget* other = QApplication::activeModalWidget())
        other->close();
      return;
    }
    seen = true;
    body(*dialog);
  });
  action->trigger();
  return seen;
}

inline QByteArray ShippedLibrary() { return ShippedFile(QStringLiteral("LexLib.LXL")); }

} // namespace zn::testing
