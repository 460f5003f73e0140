/*
 * Breaks the lines of a plain-text memo at spaces, on top of Qt's own plain-text layout. Edits
 * arrive through documentChanged and width changes through the update signal and relayoutAll; both
 * lead to layoutAtSpaces, which rebuilds a block's lines and its line count. The wrap width comes
 * from the memo's viewport, so install sets m_memo before any text is laid out.
 */
#include "app/backtest/SpaceWrapLayout.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace trendmill {

SpaceWrapLayout::SpaceWrapLayout(QTextDocument* document) : QPlainTextDocumentLayout(document)
{
    // A new width drops the lines of every block and asks for an update: the
    // blocks are laid out again at once, at spaces.
    connect(this, &QAbstractTextDocumentLayout::update, this, [this] { relayoutAll(); });
}

void SpaceWrapLayout::install(QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    auto* document = new QTextDocument(memo);
    document->setDefaultFont(memo->font());
    auto* layout = new SpaceWrapLayout(document);
    layout->m_memo = memo;
    document->setDocumentLayout(layout);
    memo->setDocument(document);
    memo->setPlainText(text);
}

void SpaceWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The base class goes first, as it does its own layout work on the changed blocks and would
    // undo lines broken here earlier.
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    QTextBlock block = document()->findBlock(from);
    const QTextBlock end = document()->findBlock(from + charsAdded);
    while (block.isValid()) {
        layoutAtSpaces(block);
        if (block == end)
            break;
        block = block.next();
    }
}

void SpaceWrapLayout::relayoutAll()
{
    // Blocks that still have lines are skipped, so an update that dropped nothing costs only the
    // walk.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        if (block.layout()->lineCount() == 0)
            layoutAtSpaces(block);
}

void SpaceWrapLayout::layoutAtSpaces(const QTextBlock& block)
{
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* tl = block.layout();
    const QTextOption option = doc->defaultTextOption();
    tl->setTextOption(option);
    // The memo wraps at its viewport's width (as it gives the base layout).
    const int width = m_memo ? m_memo->viewport()->width() : 0;
    // Without a usable width the lines are practically unlimited, so nothing wraps yet.
    qreal available = width > 0 ? qreal(width) : qreal(INT_MAX);
    available -= 2 * margin;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));

    const QString text = block.text();
    qreal height = 0;
    tl->beginLayout();
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        // A break inside a word (after a hyphen) goes back to the last space.
        const int start = line.textStart();
        const int end = start + line.textLength();
        // With "on 11-Dec-26" broken after "on 11-", end is 6 and neither '-' nor 'D' is a space;
        // the last space is at 2, so the line keeps 3 characters and the date starts the next one.
        // If the line holds no space, its break stays.
        if (end < text.size() && text[end - 1] != QLatin1Char(' ') && text[end] != QLatin1Char(' ')) {
            const int space = text.lastIndexOf(QLatin1Char(' '), end - 1);
            if (space >= start)
                line.setNumColumns(space + 1 - start);
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
        // Negative leading pulls the next line up; ceil rounds towards zero, so -1.5 takes off 1.
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    tl->endLayout();

    // A hidden block counts no lines, and the size signal goes out only when the document's total
    // changed.
    const int before = doc->lineCount();
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? tl->lineCount() : 0);
    if (doc->lineCount() != before)
        Q_EMIT documentSizeChanged(documentSize());
}

} // namespace trendmill
