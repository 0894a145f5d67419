#!/usr/bin/env python3
"""Holds a bus name (another player's MPRIS name) until killed. Prints "ready" once owned."""
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
result = bus.request_name(sys.argv[1], dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
if result != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("could not take " + sys.argv[1])
print("ready", flush=True)
GLib.MainLoop().run()
