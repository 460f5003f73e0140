#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace trendmill {

// The print dialog every printout of the window goes through: printing to a
// PDF file is always offered, and when no printer is installed a warning says
// so first ("No printer is installed. <what> can be printed to a PDF file.").
// False when the user cancels.
bool choosePrinter(QPrinter& printer, QWidget* parent, const QString& what);

} // namespace trendmill
