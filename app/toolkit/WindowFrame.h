#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// Returns the frame that the window manager will put around a top-level
// window whose native window exists but is not yet mapped, in the window's
// device-independent pixels, so that the window can be placed by its frame
// before anything is on screen.
//
// Under X11 a window manager that supports _NET_REQUEST_FRAME_EXTENTS is
// asked and answers by setting _NET_FRAME_EXTENTS on the window, which is
// awaited for a short while; with no window manager running there is no frame
// at all. Returns nothing when there is no telling: another platform, a window
// manager without the request, or one that does not answer in time.
std::optional<QMargins> FrameExtentsBeforeMapping(QWidget& window);
