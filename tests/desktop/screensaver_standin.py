#!/usr/bin/env python3
"""A stand-in for the desktop's org.freedesktop.ScreenSaver on a private session bus, or with
--portal for the desktop portal's Inhibit (org.freedesktop.portal.Desktop), whose inhibitions are
requests closed with org.freedesktop.portal.Request.Close.

Inhibit/UnInhibit as a desktop has them, with the cookies kept per client connection: when a
client's connection goes (it exited or was killed) its inhibitions go too, as real desktops do.
For the test, tech.veltrane.Test.Active() counts the inhibitions held and Events() lists what
happened ("inhibit", "uninhibit", "dropped"). Prints "ready" once the name is owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.ScreenSaver"


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.bus = bus
        self.next_cookie = 1
        self.cookies = {}  # cookie -> sender
        self.events = []
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged",
                                "org.freedesktop.DBus", "org.freedesktop.DBus",
                                "/org/freedesktop/DBus")

    def owner_changed(self, name, old, new):
        if name.startswith(":") and not new:
            for cookie, sender in list(self.cookies.items()):
                if sender == name:
                    del self.cookies[cookie]
                    self.events.append("dropped")

    @dbus.service.method(NAME, in_signature="ss", out_signature="u", sender_keyword="sender")
    def Inhibit(self, application, reason, sender=None):
        cookie = self.next_cookie
        self.next_cookie += 1
        self.cookies[cookie] = sender
        self.events.append("inhibit " + str(application))
        return dbus.UInt32(cookie)

    @dbus.service.method(NAME, in_signature="u", out_signature="", sender_keyword="sender")
    def UnInhibit(self, cookie, sender=None):
        if self.cookies.get(int(cookie)) == sender:
            del self.cookies[int(cookie)]
            self.events.append("uninhibit")
        else:
            self.events.append("uninhibit-unknown")

    @dbus.service.method("tech.veltrane.Test", in_signature="", out_signature="u")
    def Active(self):
        return dbus.UInt32(len(self.cookies))

    @dbus.service.method("tech.veltrane.Test", in_signature="", out_signature="as")
    def Events(self):
        return dbus.Array(self.events, signature="s")


class Request(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.portal = portal

    @dbus.service.method("org.freedesktop.portal.Request", in_signature="", out_signature="")
    def Close(self):
        if self.portal.requests.pop(str(self.__dbus_object_path__), None) is not None:
            self.portal.events.append("uninhibit")
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.count = 0
        self.requests = {}  # handle path -> sender
        self.events = []
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged",
                                "org.freedesktop.DBus", "org.freedesktop.DBus",
                                "/org/freedesktop/DBus")

    def owner_changed(self, name, old, new):
        if name.startswith(":") and not new:
            for path, sender in list(self.requests.items()):
                if sender == name:
                    del self.requests[path]
                    self.events.append("dropped")

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sua{sv}",
                         out_signature="o", sender_keyword="sender")
    def Inhibit(self, window, flags, options, sender=None):
        self.count += 1
        path = "/org/freedesktop/portal/desktop/request/%s/t%d" % (
            sender[1:].replace(".", "_"), self.count)
        Request(self.bus, path, self)
        self.requests[path] = sender
        self.events.append("inhibit flags=%d" % int(flags))
        return dbus.ObjectPath(path)

    @dbus.service.method("tech.veltrane.Test", in_signature="", out_signature="u")
    def Active(self):
        return dbus.UInt32(len(self.requests))

    @dbus.service.method("tech.veltrane.Test", in_signature="", out_signature="as")
    def Events(self):
        return dbus.Array(self.events, signature="s")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if "--portal" in sys.argv:
        Portal(bus)
        name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus, do_not_queue=True)
    else:
        ScreenSaver(bus, "/org/freedesktop/ScreenSaver")
        name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    loop.run()
    del name


if __name__ == "__main__":
    sys.exit(main())
