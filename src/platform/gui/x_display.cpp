/*
 * Tries a connection to the default X display with xcb and closes it straight away.
 */
#include "platform/gui/x_display.h"

#include <xcb/xcb.h>

namespace nura {

bool XDisplayOpens() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool opens = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return opens;
}

}  // namespace nura
