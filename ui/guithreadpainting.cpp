// SPDX-License-Identifier: MIT
#include "ui/guithreadpainting.h"

#include <QThreadPool>

namespace zentrax {

void paintOnTheGuiThreadOnly()
{
    // Qt splits a paint job into as many parts as the pool has threads; with one, it does the job itself.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

} // namespace zentrax
