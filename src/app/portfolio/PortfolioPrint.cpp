/*
 * Prints a portfolio by measuring text on the target printer, letting pf::layoutPortfolioPrint
 * place it, and painting the placed texts page by page. The same three fonts serve measuring and
 * painting, so the widths the layout worked with are those that reach the paper.
 */
#include "app/portfolio/PortfolioPrint.h"

#include "app/shell/PrintSetup.h"
#include "portfolio/PortfolioOutput.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace trendmill {

namespace pf = portfolio;

namespace {

constexpr int kPdfResolution = 600;

QFont printFont(pf::PrintFont kind)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSize(kind == pf::PrintFont::Title ? 14 : 10);
    f.setUnderline(kind != pf::PrintFont::Cell);
    return f;
}

} // namespace

bool QtPortfolioPrintDialog::choose(QPrinter& printer, QWidget* parent)
{
    return choosePrinter(printer, parent, QStringLiteral("The portfolio"));
}

bool printPortfolio(QPrinter& printer, const std::string& title, const pf::Portfolio& p)
{
    const QString docTitle = QString::fromStdString(title);
    printer.setDocName(docTitle);
    // The resolution has to be set before the painter starts and before the metrics and page size
    // are read, since all of those depend on it.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setResolution(kPdfResolution);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Both arrays are indexed by int(PrintFont), so their order must follow the enum's values.
    const QFont fonts[3] = {printFont(pf::PrintFont::Title), printFont(pf::PrintFont::Heading),
                            printFont(pf::PrintFont::Cell)};
    const QFontMetrics metrics[3] = {QFontMetrics(fonts[0], &printer), QFontMetrics(fonts[1], &printer),
                                     QFontMetrics(fonts[2], &printer)};
    pf::PrintMetrics m;
    // The callback refers to the local metrics array, so m must not outlive this call.
    m.textWidth = [&](const std::string& text, pf::PrintFont kind) {
        return metrics[int(kind)].horizontalAdvance(QString::fromStdString(text));
    };
    m.lineHeight = metrics[0].height();
    m.pageWidth = printer.width();
    m.pageHeight = printer.height();
    painter.setPen(Qt::black);
    const auto pages = pf::layoutPortfolioPrint(title, p, m);
    for (size_t i = 0; i < pages.size(); ++i) {
        // A started printer already has its first page; a page break is needed only before the
        // later ones, and a failed break ends the print with false.
        if (i > 0 && !printer.newPage())
            return false;
        for (const pf::PrintText& t : pages[i]) {
            painter.setFont(fonts[int(t.font)]);
            // A text's place is its top left corner.
            painter.drawText(t.x, t.y + metrics[int(t.font)].ascent(), QString::fromStdString(t.text));
        }
    }
    return painter.end();
}

} // namespace trendmill
