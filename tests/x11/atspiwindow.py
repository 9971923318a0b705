#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The window program as a screen reader sees it over AT-SPI: turns accessibility on as a screen reader
# does (org.a11y.Status.IsEnabled on the session bus), listens for windows becoming active, starts the
# program and writes the role and the name of the first window of that program announced as active,
# one line "ROLE<tab>NAME". Needs DISPLAY and DBUS_SESSION_BUS_ADDRESS of a private session.
#   atspiwindow.py PROGRAM [TIMEOUT-SECONDS]
# Exit status 0 with that line; 1 when no such event came in time; 77 (skipped) when at-spi2-core or
# python3-pyatspi is missing, with the reason on standard output.
import ctypes
import os
import signal
import subprocess
import sys

try:
    import dbus
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as missing:
    print(f"skipped: {missing} (python3-pyatspi from the install script brings it)")
    sys.exit(77)

program = sys.argv[1]
timeout_ms = int(float(sys.argv[2]) * 1000) if len(sys.argv) > 2 else 30000

try:
    bus = dbus.SessionBus()
    status = dbus.Interface(bus.get_object("org.a11y.Bus", "/org/a11y/bus"), "org.freedesktop.DBus.Properties")
    status.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(True))
except dbus.DBusException as error:
    if error.get_dbus_name() != "org.freedesktop.DBus.Error.ServiceUnknown":
        print(f"the accessibility bus did not answer: {error}")
        sys.exit(1)  # it is there but broken: a failure, not a reason to skip
    print(f"skipped: no accessibility bus ({error.get_dbus_name()}; at-spi2-core from the install script brings it)")
    sys.exit(77)

announced = []


def on_activate(event):
    try:
        announced.append((event.source.get_process_id(), event.source.get_role_name(), event.source.get_name()))
    except GLib.Error:
        pass  # a window gone already


listener = Atspi.EventListener.new(on_activate)
listener.register("window:activate")


def die_with_this_process():
    # The program must not outlive this script, whatever ends it.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


child = subprocess.Popen([program], preexec_fn=die_with_this_process)
loop = GLib.MainLoop()
found = None


def look():
    global found
    found = next((a for a in announced if a[0] == child.pid), None)
    if found is not None or child.poll() is not None:
        loop.quit()
        return False
    return True


GLib.timeout_add(50, look)
GLib.timeout_add(timeout_ms, loop.quit)
try:
    loop.run()
finally:
    child.kill()
    child.wait()

if found is None:
    print(f"no window of the program was announced as active within {timeout_ms} ms")
    sys.exit(1)
print(f"{found[1]}\t{found[2]}")
