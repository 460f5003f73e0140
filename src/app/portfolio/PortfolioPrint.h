#pragma once

#include "portfolio/Portfolio.h"

#include <string>

class QPrinter;
class QWidget;

namespace trendmill {

// The print dialog of "Print portfolio...". The window uses the real one;
// tests install one that prints to a PDF file, so nothing blocks.
class PortfolioPrintDialog {
  public:
    virtual ~PortfolioPrintDialog() = default;
    // Sets up `printer` for a print; false when the user cancels.
    virtual bool choose(QPrinter& printer, QWidget* parent) = 0;
};

// The system's print dialog; printing to a PDF file is always offered, and a
// warning says so when no printer is installed.
class QtPortfolioPrintDialog : public PortfolioPrintDialog {
  public:
    bool choose(QPrinter& printer, QWidget* parent) override;
};

// Prints the portfolio: the title centred at the top of the first page, the
// headings on every page, then the rows, in the fonts and at the places
// layoutPortfolioPrint gives, in printer device units (600 dpi for a PDF file).
// False when the printer could not be started.
bool printPortfolio(QPrinter& printer, const std::string& title, const portfolio::Portfolio& p);

} // namespace trendmill
