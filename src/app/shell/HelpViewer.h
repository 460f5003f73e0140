#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace trendmill {

// The help viewer window: one topic of the help book at a time, with links
// between topics, Back, Forward and Contents.
class HelpViewer : public QWidget {
    Q_OBJECT
  public:
    HelpViewer();

    // Shows a topic file; `bookFolder` is named when the book is missing.
    void showFile(const QString& path, const QString& bookFolder);
    QUrl source() const;
    QTextBrowser* browser() const { return m_browser; }

  private:
    QTextBrowser* m_browser;
    QPushButton* m_back;
    QPushButton* m_forward;
    QUrl m_contents;
};

} // namespace trendmill
