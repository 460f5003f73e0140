#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace trendmill {

class HelpViewer;

// The help book: a folder of HTML topics, one per help context number
// ("ctx<number>.html"), and a default topic ("index.html"). It ships beside
// the program in the folder "Trendmill". Topics are shown in the program's own
// help viewer window, which lives until it is closed or the system goes.
class HelpSystem : public QObject {
    Q_OBJECT
  public:
    explicit HelpSystem(QString bookFolder, QObject* parent = nullptr);
    ~HelpSystem() override;

    // The folder of the help book that ships beside the program.
    static QString defaultBookFolder();
    static QString topicFileName(int helpContext);
    static QString defaultTopicFileName() { return QStringLiteral("index.html"); }

    const QString& bookFolder() const { return m_folder; }
    // The file of a context's topic; the default topic when it has none.
    QString topicPath(int helpContext) const;

    // Opens the viewer at a context's topic (0: the default topic).
    void showTopic(int helpContext);
    void showDefault() { showTopic(0); }
    bool isOpen() const;
    void close();
    // The page the viewer shows, empty while it is closed.
    QUrl shownUrl() const;
    HelpViewer* viewer() const;

  private:
    QString m_folder;
    QPointer<HelpViewer> m_viewer;
};

} // namespace trendmill
