/*
 * Shows the graph's print and colour dialogs and returns what the user chose. Printing is passed
 * on to choosePrinter. For a colour, a modal dialog offers a grid of swatch buttons whose group
 * ids are the colour codes, so the checked id turns straight back into a colour through
 * colourFromCode.
 */
#include "app/charting/GraphDialogs.h"

#include "app/shell/PrintSetup.h"
#include "settings/WindowSettings.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace trendmill {

namespace {

// The 64 colours a stored colour code can name (four levels a channel), so a
// chosen colour is the colour the next start shows.
class BasicColourDialog : public QDialog {
  public:
    BasicColourDialog(const QColor& initial, QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Colour"));
        auto* grid = new QGridLayout;
        grid->setSpacing(3);
        m_group = new QButtonGroup(this);
        const int preset = colourCode({uint8_t(initial.red()), uint8_t(initial.green()), uint8_t(initial.blue())});
        for (int code = 0; code < 64; ++code) {
            const Rgb rgb = colourFromCode(code);
            QPixmap swatch(18, 14);
            swatch.fill(QColor(rgb.red, rgb.green, rgb.blue));
            {
                // The inner scope ends the painter before the pixmap is handed to the icon.
                QPainter p(&swatch);
                p.setPen(Qt::darkGray);
                p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
            }
            auto* b = new QToolButton;
            b->setIcon(QIcon(swatch));
            b->setIconSize(swatch.size());
            b->setCheckable(true);
            b->setAutoRaise(true);
            b->setChecked(code == preset);
            m_group->addButton(b, code);
            // Two bits a channel give eight rows of eight: code 27 has r 1, g 2 and bl 3, so it
            // lands in row 3, column 3.
            const int r = code >> 4, g = (code >> 2) & 3, bl = code & 3;
            grid->addWidget(b, r * 2 + g / 2, (g % 2) * 4 + bl);
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        // The grid, its buttons and the button box were made without a parent; adding them here
        // gives them to the dialog, which deletes them.
        layout->addLayout(grid);
        layout->addWidget(buttons);
    }

    std::optional<QColor> colour() const
    {
        const int code = m_group->checkedId();
        // checkedId is -1 while no swatch is checked, so OK without a choice gives no colour.
        if (code < 0)
            return std::nullopt;
        const Rgb rgb = colourFromCode(code);
        return QColor(rgb.red, rgb.green, rgb.blue);
    }

  private:
    QButtonGroup* m_group = nullptr;
};

} // namespace

bool QtGraphDialogs::print(QPrinter& printer, QWidget* parent)
{
    return choosePrinter(printer, parent, QStringLiteral("The graph"));
}

std::optional<QColor> QtGraphDialogs::chooseColour(const QColor& initial, QWidget* parent)
{
    BasicColourDialog dialog(initial, parent);
    // Escape and closing the window also end as not accepted, and so count as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.colour();
}

} // namespace trendmill
