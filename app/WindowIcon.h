#pragma once

#include <QIcon>

#include <functional>

// The calculator's icon in every size that the resources of nds-calc hold
// (16 to 256 px). Decodes each image, which is what makes it costly: six
// PNGs, the largest 256 px. An image that is not there is skipped, which
// leaves the icon empty rather than broken (a program without the
// resources, such as a test).
QIcon CalculatorIcon();

// Makes the icon that load returns the application's window icon once the
// first widget has been painted, and not before: every window that exists
// then takes it over (on X11 its _NET_WM_ICON, which the window manager
// shows in the title bar and the task bar), and every window made later has
// it from the start. load is called once, on the event loop's turn after
// that paint, so that the window is on the screen first; an exception from
// it goes to the application's default display and leaves the windows
// without an icon. Call it before the first window is shown, with the
// application object running.
void SetWindowIconAfterFirstPaint(std::function<QIcon()> load);
