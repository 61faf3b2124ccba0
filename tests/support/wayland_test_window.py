#!/usr/bin/python3
"""A Wayland test window (GTK 3): full screen, red, turning blue (and back) on each left click, printing
every pointer, key and scroll event it gets as one line on standard output:

  READY
  MOTION x y | BUTTON press|release n x y | KEY press|release keyval name | SCROLL direction dx dy
  COLOR red|blue | FOCUS in|out   (the keyboard's focus: GTK has a keyboard only once the compositor offers one)
  CLIPBOARD length text   (the clipboard's text when F5 is pressed; its first 60 characters)

Run with WAYLAND_DISPLAY set; GDK_BACKEND=wayland keeps it off any X server.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

COLOURS = [("red", (1, 0, 0)), ("blue", (0, 0, 1))]
state = {"colour": 0}


def say(*words):
    print(*words, flush=True)


def draw(_area, cairo):
    cairo.set_source_rgb(*COLOURS[state["colour"]][1])
    cairo.paint()
    return True


def motion(_area, event):
    say("MOTION %.1f %.1f" % (event.x, event.y))


def button(area, event):
    if event.type not in (Gdk.EventType.BUTTON_PRESS, Gdk.EventType.BUTTON_RELEASE):
        return
    kind = "press" if event.type == Gdk.EventType.BUTTON_PRESS else "release"
    say("BUTTON %s %d %.1f %.1f" % (kind, event.button, event.x, event.y))
    if kind == "press" and event.button == 1:
        state["colour"] ^= 1
        area.queue_draw()
        say("COLOR", COLOURS[state["colour"]][0])


def key(_area, event):
    kind = "press" if event.type == Gdk.EventType.KEY_PRESS else "release"
    say("KEY %s %d %s" % (kind, event.keyval, Gdk.keyval_name(event.keyval)))
    if kind == "press" and event.keyval == Gdk.KEY_F5:
        clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
        clipboard.request_text(lambda _c, text: say("CLIPBOARD %d %s" % (len(text or ""), (text or "")[:60])))


def scroll(_area, event):
    smooth, dx, dy = event.get_scroll_deltas()
    say("SCROLL %s %.2f %.2f" % (event.direction.value_nick, dx if smooth else 0, dy if smooth else 0))


def focus(_window, event):
    say("FOCUS", "in" if event.in_ else "out")


def mapped(*_):
    area.grab_focus()
    # The compositor shows the window a moment after mapping it.
    GLib.timeout_add(300, lambda: say("READY") and False)


sys.stdout.reconfigure(encoding="utf-8")
window = Gtk.Window(title="zarvo-wayland-test-window")
window.set_decorated(False)
area = Gtk.DrawingArea()
area.set_can_focus(True)
area.add_events(Gdk.EventMask.POINTER_MOTION_MASK | Gdk.EventMask.BUTTON_PRESS_MASK |
                Gdk.EventMask.BUTTON_RELEASE_MASK | Gdk.EventMask.KEY_PRESS_MASK |
                Gdk.EventMask.KEY_RELEASE_MASK | Gdk.EventMask.SCROLL_MASK |
                Gdk.EventMask.SMOOTH_SCROLL_MASK)
window.add(area)
area.connect("draw", draw)
area.connect("motion-notify-event", motion)
area.connect("button-press-event", button)
area.connect("button-release-event", button)
area.connect("key-press-event", key)
area.connect("key-release-event", key)
area.connect("scroll-event", scroll)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", mapped)
window.connect("focus-in-event", focus)
window.connect("focus-out-event", focus)
window.fullscreen()
window.show_all()
Gtk.main()
