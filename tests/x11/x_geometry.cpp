/*
 * Asks the X server directly, over its own lazily opened connection, about a window's geometry,
 * frame extents, state atoms, transient owner, class, icon colours, and which window has focus.
 * Property reads go through LongProperty, which yields the 32-bit items, or nothing when there is
 * no display or the read fails. XClientRect brackets its queries with syncs and a no-op error
 * handler, so a vanished window gives an empty rect instead of reaching the previous handler.
 * XFrameRect grows that rect by the _NET_FRAME_EXTENTS margins.
 */
#include "x_geometry.h"

#include <vector>

// Xlib after Qt, whose names its macros would spoil.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nura::test {
namespace {

// One connection for the test's questions, apart from Qt's own.
Display* Connection() {
  // Opened on first call and kept for the process; it is null when no display opens, which callers
  // check directly or through LongProperty.
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

// The values of a property of 32-bit items (longs on the client side).
std::vector<unsigned long> LongProperty(uint64_t window, const char* name, Atom type) {
  Display* display = Connection();
  std::vector<unsigned long> values;
  if (!display) return values;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 1 << 16 items from offset 0, since long_length counts 32-bit units; any format
  // other than 32 leaves the vector empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Format-32 data comes back as C longs, so each item is 8 bytes on 64-bit clients.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

// Errors of questions about windows that went away are answers, not faults.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

QRect XClientRect(uint64_t window) {
  Display* display = Connection();
  if (!display) return {};
  // Flushes earlier requests so their errors go to the old handler, not IgnoreErrors.
  XSync(display, False);
  auto* previous = XSetErrorHandler(IgnoreErrors);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  const bool known = XGetWindowAttributes(display, window, &attributes) &&
                     XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XSync(display, False);
  XSetErrorHandler(previous);
  return known ? QRect(x, y, attributes.width, attributes.height) : QRect();
}

QMargins XFrameExtents(uint64_t window) {
  const std::vector<unsigned long> v = LongProperty(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (v.size() < 4) return {};
  // _NET_FRAME_EXTENTS is left, right, top, bottom, while QMargins takes left, top, right, bottom,
  // hence the index order.
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

// Example: client 100,50 400x300 with extents 2,2,20,2 gives frame 98,30 404x322.
QRect XFrameRect(uint64_t window) { return XClientRect(window).marginsAdded(XFrameExtents(window)); }

QStringList XWindowStates(uint64_t window) {
  QStringList states;
  Display* display = Connection();
  for (const unsigned long atom : LongProperty(window, "_NET_WM_STATE", XA_ATOM)) {
    char* name = XGetAtomName(display, atom);
    if (!name) continue;
    // For example, _NET_WM_STATE_MAXIMIZED_VERT becomes MAXIMIZED_VERT.
    states << QString::fromLatin1(name).remove(QStringLiteral("_NET_WM_STATE_"));
    XFree(name);
  }
  return states;
}

uint64_t XTransientFor(uint64_t window) {
  Window owner = 0;
  return Connection() && XGetTransientForHint(Connection(), window, &owner) ? owner : 0;
}

QString XWindowClass(uint64_t window) {
  XClassHint hint{};
  if (!Connection() || !XGetClassHint(Connection(), window, &hint)) return {};
  const QString text = QString::fromUtf8(hint.res_name) + "/" + QString::fromUtf8(hint.res_class);
  XFree(hint.res_name);
  XFree(hint.res_class);
  return text;
}

// _NET_WM_ICON holds icons one after another: width, height, then ARGB
// pixels row by row.
bool XIconHasColour(uint64_t window, uint32_t rgb) {
  const std::vector<unsigned long> data = LongProperty(window, "_NET_WM_ICON", XA_CARDINAL);
  // Each icon spans 2 + width*height items, and the loop stops when no two-item header remains.
  for (size_t at = 0; at + 2 <= data.size();) {
    const size_t pixels = static_cast<size_t>(data[at]) * static_cast<size_t>(data[at + 1]);
    for (size_t i = at + 2; i < at + 2 + pixels && i < data.size(); ++i)
      if ((data[i] & 0xFFFFFFFFu) == (0xFF000000u | rgb)) return true;  // Xlib hands 32-bit items sign-extended
    at += 2 + pixels;
  }
  return false;
}

uint64_t XFocusWindow() {
  Window focus = 0;
  int revert = 0;
  // Without a connection focus stays 0; the server may also report None or PointerRoot.
  if (Connection()) XGetInputFocus(Connection(), &focus, &revert);
  return focus;
}

}  // namespace nura::test
