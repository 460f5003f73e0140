#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace trendmill {

// A page control whose tabs wrap onto as many rows as the width needs (the
// window's left page control is too narrow for one row of seven tabs). The
// tabs of a row share its width; the tab under the mouse is highlighted.
// Captions are given as designed: "&&" shows a single "&".
class PageControl : public QWidget {
    Q_OBJECT
  public:
    explicit PageControl(QWidget* parent = nullptr);

    // Adds a page (the control takes it over) and returns its index.
    int addPage(QWidget* page, const QString& caption);
    int count() const { return int(m_tabs.size()); }
    QWidget* page(int index) const;
    int indexOf(const QWidget* page) const;
    QString caption(int index) const;

    int currentIndex() const { return m_current; }
    QWidget* currentPage() const { return page(m_current); }
    void setCurrentIndex(int index);
    void setCurrentPage(QWidget* page) { setCurrentIndex(indexOf(page)); }

    // The height every page has at the control's present size.
    int pageHeight() const;
    int tabRowCount() const { return m_rows; }
    QRect tabRect(int index) const;
    // The tab at a point of the control, or -1.
    int tabAt(const QPoint& p) const;

    QSize sizeHint() const override { return {249, 449}; }

  Q_SIGNALS:
    void currentChanged(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Tab {
        QWidget* page = nullptr;
        QString caption;
        QRect rect;
        int row = 0;
    };
    void layoutTabs();
    int tabsBottom() const;
    QRect pageRect() const;

    std::vector<Tab> m_tabs;
    int m_current = -1;
    int m_hover = -1;
    int m_rows = 0;
};

} // namespace trendmill
