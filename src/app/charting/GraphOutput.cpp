// The graph's popup menu: print, save to file, copy, next day crossover price.
#include "app/charting/GraphDialogs.h"
#include "app/charting/GraphView.h"
#include "app/charting/JpegImage.h"
#include "app/shell/Locale.h"
#include "app/shell/WindowState.h"
#include "charting/GraphImageFile.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

namespace trendmill {

namespace {

// The printer margins are printer pixels of a 600 dpi page.
constexpr int kPdfResolution = 600;

// The whole file or nothing: a failed write leaves no torn file behind.
QString writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit renames over the target. A short write
    // counts as a failure, and returning before commit leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    // An empty result stands for success, which is what Savegraphtofile1Click tests.
    return {};
}

} // namespace

QImage GraphView::graphToBitmap()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // render calls paintEvent before it returns, so the flag covers just this one pass. Left set,
    // it would hide the focus frame on screen too.
    m_rendering = true;
    render(&image);
    m_rendering = false;
    return image;
}

bool GraphView::printGraph(QPrinter& printer)
{
    const QString name = shareName();
    printer.setDocName(name + QStringLiteral(" graph"));
    // Comes before begin, since a printer's resolution cannot change while it is being painted on,
    // and before the page size is read in printer pixels.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setResolution(kPdfResolution);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QSize page(printer.width(), printer.height());

    QFont title(QStringLiteral("Times New Roman"));
    title.setStyleHint(QFont::Serif);
    title.setPointSize(14);
    p.setFont(title);
    p.setPen(Qt::black);
    // Measured for the printer, not the screen, as the centring needs printer pixels: a name 600
    // wide on a page of 4800 starts at 2100.
    const QFontMetrics fm(title, &printer);
    p.drawText((page.width() - fm.horizontalAdvance(name)) / 2, 100 + fm.ascent(), name);

    QFont labels = title;
    labels.setPointSize(8);
    p.setFont(labels);
    GraphStyle s = style();
    // At 600 dpi five pixels are about 0.2 mm; a width above 1 also makes plotGraph choose round
    // line ends.
    s.penWidth = 5;
    plotGraph(p, model(), page, kPrinterMargins, s);
    return p.end();
}

void GraphView::Printgraph1Click()
{
    if (!outputAvailable())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!m_dialogs->print(printer, window()))
        return;
    // Let the dialog vanish first.
    QCoreApplication::processEvents();
    if (!printGraph(printer) && m_state) {
        const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        m_state->prompts().showError("Could not print the graph on " + where.toStdString() + ".");
    }
}

void GraphView::Savegraphtofile1Click()
{
    if (!outputAvailable())
        return;
    // outputAvailable holds only with a state attached, so m_state needs no test of its own from
    // here on.
    QString proposed = shareName();
    proposed.replace(QLatin1Char(' '), QLatin1Char('_'));
    const std::optional<std::string> chosen =
        m_state->prompts().saveFile("Save graph to file", "Bitmap (*.bmp);;JPEG (*.jpg)", proposed.toStdString());
    if (!chosen)
        return;
    QCoreApplication::processEvents();
    const QImage bitmap = graphToBitmap();
    const QString path = QString::fromStdString(*chosen);

    // The extension decides, in any letter case; the dialog's filter plays no part.
    QByteArray bytes;
    // Encoding goes to memory first. The file is not touched unless error is still empty
    // afterwards, so a picture that cannot be encoded does not damage an existing file.
    QString error;
    const GraphImageFormat format = graphImageFormatOf(*chosen);
    if (format == GraphImageFormat::Bitmap) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(bitmap))
            error = writer.errorString();
    } else if (format == GraphImageFormat::Jpeg) {
        encodeJpeg(bitmap, bytes, error);
    } else {
        m_state->prompts().showError("Could not save graph. Please use an extension of either bmp or jpg.");
        return;
    }
    if (error.isEmpty())
        error = writeWhole(path, bytes);
    if (!error.isEmpty())
        m_state->prompts().showError("Could not save graph to " + *chosen + ": " + error.toStdString());
}

void GraphView::Copygraphtoclipboard1Click()
{
    if (!outputAvailable())
        return;
    // Pending events, such as the menu's closing, are handled before the picture is taken.
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setImage(graphToBitmap());
}

void GraphView::Nextdaycrossoverprice1Click()
{
    if (outputAvailable())
        m_state->prompts().showMessage(model().crossoverText(localeDecimalSeparator()));
}

} // namespace trendmill
