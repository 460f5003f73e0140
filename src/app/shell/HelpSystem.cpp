/*
 * Finds the help topic for a context number and shows it in a single viewer window. The viewer is
 * created on first use and then reused, since closing it only hides it.
 */
#include "app/shell/HelpSystem.h"

#include "app/shell/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace trendmill {

HelpSystem::HelpSystem(QString bookFolder, QObject* parent) : QObject(parent), m_folder(std::move(bookFolder)) {}

HelpSystem::~HelpSystem()
{
    // The viewer has no parent widget, so nothing else would delete it.
    delete m_viewer;
}

QString HelpSystem::defaultBookFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Trendmill"));
}

QString HelpSystem::topicFileName(int helpContext)
{
    return QStringLiteral("ctx%1.html").arg(helpContext);
}

QString HelpSystem::topicPath(int helpContext) const
{
    const QDir dir(m_folder);
    // Context 40 gives ctx40.html if that file exists, otherwise index.html. The default is
    // returned unchecked; the viewer copes with its absence.
    if (helpContext > 0) {
        const QString topic = dir.filePath(topicFileName(helpContext));
        if (QFileInfo::exists(topic))
            return topic;
    }
    return dir.filePath(defaultTopicFileName());
}

void HelpSystem::showTopic(int helpContext)
{
    if (!m_viewer)
        m_viewer = new HelpViewer;
    m_viewer->showFile(topicPath(helpContext), m_folder);
    m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
}

bool HelpSystem::isOpen() const
{
    return m_viewer && m_viewer->isVisible();
}

void HelpSystem::close()
{
    if (m_viewer)
        m_viewer->close();
}

HelpViewer* HelpSystem::viewer() const
{
    return m_viewer;
}

QUrl HelpSystem::shownUrl() const
{
    return isOpen() ? m_viewer->source() : QUrl();
}

} // namespace trendmill
