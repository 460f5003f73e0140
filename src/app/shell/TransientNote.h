#pragma once

#include <QLabel>

class QTimer;

namespace trendmill {

// A short note at the foot of the window about what a command did where the
// user cannot see it (which markets were saved, which files were written). It
// stays for a few seconds, asks nothing and lets the mouse through to what is
// under it.
class TransientNote : public QLabel {
    Q_OBJECT
  public:
    explicit TransientNote(QWidget* parent);

    // Shows `text` in the bottom left corner of the parent, for `ms` milliseconds.
    void showNote(const QString& text, int ms = 5000);

  private:
    QTimer* m_timer = nullptr;
};

} // namespace trendmill
