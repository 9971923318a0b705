// SPDX-License-Identifier: MIT
// Where Qt paints: large fills and image operations go to threads of Qt's global thread pool, which the
// painting thread waits for. When memory runs out and the pool cannot start a thread, the task never
// runs and the window hangs for good. The window is small, so it paints on its own thread alone.
#pragma once

namespace zentrax {

// Keeps Qt's painting on the thread that asks for it. Call once, before the first window shows.
void paintOnTheGuiThreadOnly();

} // namespace zentrax
