#include "app/toolkit/WindowFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// How long the window manager has to answer; openbox and xfwm4 take a few
// milliseconds, and the window cannot show before the answer.
constexpr int AnswerTimeout = 200;  // ms

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

enum AtomName {
    SupportingWmCheck,
    Supported,
    RequestFrameExtents,
    FrameExtents,
    AtomCount,
};

constexpr std::array<const char*, AtomCount> AtomNames = {
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_FRAME_EXTENTS",
};

// The 32-bit items of a window's property, or none when it is not set with
// that type.
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->type != type || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

// The window manager of the window's screen: anyone selecting substructure
// redirection on the root window is one.
bool WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr));
    return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

std::optional<QMargins> X11FrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t root = tree->root;
    if (!WindowManagerRuns(connection, root)) {
        return QMargins();  // no one to put a frame around it
    }

    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t i = 0; i < AtomCount; ++i) {
        cookies[i] = xcb_intern_atom(
            connection, 1, static_cast<std::uint16_t>(std::strlen(AtomNames[i])), AtomNames[i]);
    }
    std::array<xcb_atom_t, AtomCount> atoms{};
    for (std::size_t i = 0; i < AtomCount; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    if (std::find(atoms.begin(), atoms.end(), static_cast<xcb_atom_t>(XCB_ATOM_NONE)) !=
        atoms.end()) {
        return std::nullopt;  // not a window manager of the current conventions
    }

    // A window manager of the conventions names its check window on the
    // root, and the check window names itself; a stale one does not.
    const std::vector<std::uint32_t> check =
        Property(connection, root, atoms[SupportingWmCheck], XCB_ATOM_WINDOW);
    if (check.size() != 1 ||
        Property(connection, check[0], atoms[SupportingWmCheck], XCB_ATOM_WINDOW) != check) {
        return std::nullopt;
    }
    const std::vector<std::uint32_t> supported =
        Property(connection, root, atoms[Supported], XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), atoms[RequestFrameExtents]) ==
        supported.end()) {
        return std::nullopt;
    }

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atoms[RequestFrameExtents];
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);

    // Each look is a round trip to the server, which the window manager's
    // answer has reached once it is there.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const std::vector<std::uint32_t> extents =
            Property(connection, window, atoms[FrameExtents], XCB_ATOM_CARDINAL);
        if (extents.size() == 4) {
            // left, right, top, bottom
            return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                            static_cast<int>(extents[1]), static_cast<int>(extents[3]));
        }
        if (waited.elapsed() >= AnswerTimeout) {
            return std::nullopt;
        }
        QThread::msleep(1);
    }
}

}  // namespace

std::optional<QMargins> FrameExtentsBeforeMapping(QWidget& window) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return std::nullopt;
    }
    const std::optional<QMargins> native =
        X11FrameExtents(x11->connection(), static_cast<xcb_window_t>(window.winId()));
    if (!native) {
        return std::nullopt;
    }
    // The window manager counts device pixels; Qt's geometry is in
    // device-independent ones.
    const qreal ratio = window.devicePixelRatioF();
    return QMargins(qRound(native->left() / ratio), qRound(native->top() / ratio),
                    qRound(native->right() / ratio), qRound(native->bottom() / ratio));
}
