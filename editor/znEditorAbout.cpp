/*
 * Draws the program's picture in code and shows it in a modal About box beside the name, version,
 * description and link. ShowEditorAbout creates the dialog, sizes it, centres it and runs it until
 * it is closed. The picture is painted anew at each call, so no image file is needed.
 */
#include "znEditorAbout.h"
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace zn {

// A page with a folded corner and coloured lines.
QPixmap ProgramPicture()
{
  QPixmap picture(64, 64);
  // A new pixmap holds undefined pixels, so the area around the page has to be cleared.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath page;
  page.moveTo(10, 4);
  page.lineTo(42, 4);
  page.lineTo(56, 18);
  page.lineTo(56, 60);
  page.lineTo(10, 60);
  page.closeSubpath();
  p.fillPath(page, QColor(250, 250, 245));
  p.setPen(QPen(QColor(70, 90, 130), 2));
  p.drawPath(page);
  p.drawLine(42, 4, 42, 18);
  p.drawLine(42, 18, 56, 18);
  const QColor lines[] = {QColor(0, 0, 160), QColor(0, 128, 0), QColor(160, 0, 0), QColor(0, 0, 160)};
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(lines[i], 3, Qt::SolidLine, Qt::RoundCap));
    // The lengths vary by (i * 7) % 20: 12, 19, 26 and 13 for the four rows at heights 26, 34, 42
    // and 50. The longest ends at 43, inside the page edge at 56.
    p.drawLine(17, 26 + i * 8, 17 + 12 + (i * 7) % 20, 26 + i * 8);
  }
  return picture;
}

TznEditorAbout::TznEditorAbout(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("About"));
  // The box frees itself, so it must be created with new and not be used after exec returns.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* picture = new QLabel(this);
  picture->setPixmap(ProgramPicture());
  picture->setAlignment(Qt::AlignTop);
  auto* title = new QLabel(QStringLiteral("<b>Zenobar Syntax Editor</b>"), this);
  auto* version = new QLabel(QStringLiteral("Version ") + QCoreApplication::applicationVersion(), this);
  auto* description = new QLabel(
    QStringLiteral("An editor for source code and plain text with syntax highlighting, code folding and a "
                   "syntax tree, driven by lexers kept in an editable library."),
    this);
  description->setWordWrap(true);
  description->setMinimumWidth(280);
  auto* link = new QLabel(QStringLiteral("<a href=\"https://zenobar.example.org/\">zenobar.example.org</a>"), this);
  link->setOpenExternalLinks(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  // The casts give the braced list one element type, which the loop needs.
  for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(version), static_cast<QWidget*>(description),
                     static_cast<QWidget*>(link)})
    texts->addWidget(w);
  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // The window takes the size its contents ask for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowEditorAbout(QWidget* parent)
{
  auto* box = new TznEditorAbout(parent);
  // The size must be settled before the box is centred by it.
  box->adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    box->move(screen->availableGeometry().center() - box->rect().center());
  box->exec();
}

} // namespace zn
