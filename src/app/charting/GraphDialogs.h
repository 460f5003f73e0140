#pragma once

#include <QColor>

#include <optional>

class QPrinter;
class QWidget;

namespace trendmill {

// The dialogs of the graph that the program's prompts do not cover: the print
// dialog and the colour dialog. The window uses the real ones; tests install
// scripted ones, so nothing blocks.
class GraphDialogs {
  public:
    virtual ~GraphDialogs() = default;
    // Sets up `printer` for a print; false when the user cancels.
    virtual bool print(QPrinter& printer, QWidget* parent) = 0;
    // A colour from the basic colours, preset with `initial`; nothing when cancelled.
    virtual std::optional<QColor> chooseColour(const QColor& initial, QWidget* parent) = 0;
};

// The real dialogs: the print dialog (printing to a PDF file is always offered;
// a warning says so when no printer is installed) and a dialog of the basic colours.
class QtGraphDialogs : public GraphDialogs {
  public:
    bool print(QPrinter& printer, QWidget* parent) override;
    std::optional<QColor> chooseColour(const QColor& initial, QWidget* parent) override;
};

} // namespace trendmill
