// SPDX-License-Identifier: MIT
#include "ui/windowmanager.h"

#include <QWidget>

#if defined(ZENTRAX_HAVE_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#endif

namespace zentrax {

void activate(QWidget& window, QWidget* focus)
{
    window.activateWindow();
    if (focus != nullptr && focus->window() == &window) {
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void correctPosition(QWidget& window)
{
    const QPoint off = shownGeometry(window).topLeft() - window.geometry().topLeft();
    if (!off.isNull()) {
        window.move(window.pos() + off); // pos() is the frame's, which stands as far off
    }
}

#if defined(ZENTRAX_HAVE_XCB)

namespace {

struct FreeReply
{
    void operator()(void* reply) const noexcept { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The X server connection, or null where the window does not run on X11. Other platform plugins
// (offscreen) may offer the X11 interface too, without a connection to use.
xcb_connection_t* xConnection()
{
    if (qApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    return reply->atom;
}

} // namespace

void keepOffTaskbar(QWidget& window)
{
    xcb_connection_t* connection = xConnection();
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) {
        return;
    }
    // Qt writes its own states (above, modal, ...) into the same property when it maps the window; it
    // keeps the atoms it finds there, so ours survives as long as it is set first.
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        for (const xcb_atom_t a : std::span(atoms, current->value_len)) {
            if (a == skipTaskbar) {
                return;
            }
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    xcb_flush(connection);
}

QRect shownGeometry(const QWidget& window)
{
    const QRect geometry = window.geometry();
    xcb_connection_t* connection = xConnection();
    if (connection == nullptr || !window.isVisible()) {
        return geometry;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Reply<xcb_get_geometry_reply_t> own(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!own) {
        return geometry;
    }
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, own->root, 0, 0), nullptr));
    if (!origin) {
        return geometry;
    }
    // The X server counts device pixels, Qt device-independent ones.
    const qreal ratio = window.devicePixelRatioF();
    return {QPoint(qRound(origin->dst_x / ratio), qRound(origin->dst_y / ratio)), geometry.size()};
}

#else

void keepOffTaskbar(QWidget& /*window*/) {}

QRect shownGeometry(const QWidget& window)
{
    return window.geometry();
}

#endif

} // namespace zentrax
