#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;

namespace trendmill {

// The layout of the backtest memo's text: lines wrap at spaces only, so that
// a date such as 11-Dec-26 or a number stays whole on one line (a word wider
// than the memo still breaks where it must). The text itself is not changed.
class SpaceWrapLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
  public:
    explicit SpaceWrapLayout(QTextDocument* document);

    // Gives `memo` a document laid out this way (its text is kept).
    static void install(QPlainTextEdit* memo);

  protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

  private:
    // Lays out one block, breaking its lines at spaces.
    void layoutAtSpaces(const QTextBlock& block);
    // After the base layout dropped every block's lines (a new width).
    void relayoutAll();

    QPlainTextEdit* m_memo = nullptr;
};

} // namespace trendmill
