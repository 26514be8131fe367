#pragma once
// The GUI side of the message-box and error-display seam of znErrors:
// real QMessageBoxes. The box is built by a function of its own so that the
// mapping of buttons and answers can be checked without running it.
#include "platform/znErrors.h"
#include <QMessageBox>
#include <memory>

namespace zn {

// Installs the providers of MessageDlg and ShowError; the program calls it
// once at start, after creating the application object.
void InstallDialogProviders();

// A box for the request with one standard button per requested button
// (All is "Yes to All"), OK when none is requested. Escape answers Cancel,
// else No, else OK, as MessageDlg does without a GUI.
std::unique_ptr<QMessageBox> CreateMessageBox(const TMessageRequest& request, QWidget* parent = nullptr);
// The answer of a box that has finished: the button clicked, or the escape
// button when it was closed another way.
TModalResult MessageBoxResult(const QMessageBox& box);

// The application's error box: the message with an error icon and OK,
// titled with the application's name.
std::unique_ptr<QMessageBox> CreateErrorBox(const QString& message, QWidget* parent = nullptr);

} // namespace zn
