/*
 * Talks to the X server over the connection Qt already holds and sets properties on the widget's
 * native window. markAsTopDock looks up each property by name through internAtom, which waits for
 * the server's reply, and writes the window type first, then both struts. Nothing is kept between
 * calls, so the reserved height is that of the widget's geometry at the time of the call.
 */
#include "platform/user/x11_dock.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {
namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create a missing atom, so XCB_ATOM_NONE comes back only when the
    // request fails.
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb hands the reply over to the caller, who frees it with free().
    std::free(reply);
    return atom;
}

void setCardinals(xcb_connection_t* c, xcb_window_t window, const char* property,
                  const std::uint32_t* values, std::uint32_t count) {
    const xcb_atom_t atom = internAtom(c, property);
    if (atom == XCB_ATOM_NONE) return;
    // With format 32 the count is in 32-bit values, not bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, count,
                        values);
}

} // namespace

void markAsTopDock(QWidget* widget) {
    if (!widget || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    // winId() creates the native window if the widget has none yet.
    const auto window = static_cast<xcb_window_t>(widget->winId());

    const xcb_atom_t type = internAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    if (type != XCB_ATOM_NONE && dock != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &dock);

    // Left, right, top, bottom; then the start and end of each edge's span.
    const QRect g = widget->geometry();
    // QRect::bottom() is the last row inside: y 0 and height 40 give 39, so 40 rows are reserved.
    const auto top = static_cast<std::uint32_t>(std::max(0, g.bottom() + 1));
    const std::uint32_t strut[4] = {0, 0, top, 0};
    // Entries 8 and 9 are the first and last column of the top strut, both inclusive.
    const std::uint32_t partial[12] = {0,
                                       0,
                                       top,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       static_cast<std::uint32_t>(std::max(0, g.left())),
                                       static_cast<std::uint32_t>(std::max(0, g.right())),
                                       0,
                                       0};
    setCardinals(c, window, "_NET_WM_STRUT", strut, 4);
    setCardinals(c, window, "_NET_WM_STRUT_PARTIAL", partial, 12);
    // xcb only queues the property changes; the flush sends them now.
    xcb_flush(c);
}

} // namespace platform
