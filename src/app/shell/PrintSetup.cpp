/*
 * Runs Qt's print dialog on the caller's QPrinter, so an accepted dialog leaves the user's choices
 * in that object.
 */
#include "app/shell/PrintSetup.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace trendmill {

bool choosePrinter(QPrinter& printer, QWidget* parent, const QString& what)
{
    // The warning does not end the call; the dialog still opens after it.
    if (QPrinterInfo::availablePrinters().isEmpty())
        QMessageBox::warning(parent, QStringLiteral("Trendmill"),
                             QStringLiteral("No printer is installed. %1 can be printed to a PDF file.").arg(what));
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace trendmill
