/*
 * Hands worker tasks to the context's thread as queued calls, so the poster does not wait.
 */
#include "app/shell/GuiExecutor.h"

#include <QMetaObject>
#include <QObject>

namespace trendmill {

Worker::Executor guiExecutor(QObject* context)
{
    return [context](Worker::Task task) { QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection); };
}

} // namespace trendmill
