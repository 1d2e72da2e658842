// The host window orders on X11, each in a child process of its own: a host
// process with its own display connection, its own windows and its own X
// error handler, which hands errors of connections it does not know to
// Xlib's default (which ends the process).
#pragma once

#include <string>

#include "host/plugin_library.h"
#include "tests/host_window_orders.h"

// Empty when the child lived through the order and opened the editor again
// afterwards, with the host's error handler still in place and still hearing
// the host's errors; otherwise what went wrong.
std::string runX11HostOrder(const HostWindowOrder& order, PluginEntry entry, const std::string& display);
