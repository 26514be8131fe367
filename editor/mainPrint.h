#pragma once
// Printing helpers of the program shared by the main window and the
// headless jobs.
#include <QStringList>

class QWidget;

namespace zn {

class TznSyntPrinter;

// The settings paths of the program's printer ("znSyntPrinter1.…").
QStringList PrinterSettingsPaths();
// Reads the printer settings the program stored in iniFile (missing
// entries keep their defaults).
void LoadStoredPrinterSettings(TznSyntPrinter& printer, const QString& iniFile);
// The print dialog (printer, page range), then printing; without a
// printer installed the pages go to a PDF file the user names.
void PrintWithDialog(TznSyntPrinter& printer, QWidget* parent);

} // namespace zn
