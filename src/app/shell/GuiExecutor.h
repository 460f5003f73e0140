#pragma once

#include "common/Worker.h"

class QObject;

namespace trendmill {

// The executor of a worker owned by `context`, a window object: each task is
// queued to the GUI thread's event loop and runs there with `context` alive
// (a task queued for a context that is gone is dropped).
Worker::Executor guiExecutor(QObject* context);

} // namespace trendmill
