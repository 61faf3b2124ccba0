#!/usr/bin/python3
"""A benchmark's painter on a Wayland desktop (GTK 3): a full-screen window of one colour that takes a
command a line on standard input:

  fill rrggbb                          the window takes that colour
  motion x y width height interval_ms  noise moves over that area every interval (no size: the whole window)
  still                                the motion stops; the colour shows again

and prints READY once it shows, and "DRAWN rrggbb ms" (ms since the epoch) when it has drawn a colour it
was asked for. The noise is drawn once; each motion frame copies it at a new offset (as the X
benchmark's server-side copies do), so the painter itself costs little. Ends when its input closes.
"""
import os
import sys
import time

import cairo
import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

# How far the noise moves each frame, and the extra width it moves over.
STEP = 16
TRAVEL = 512


def say(*words):
    print(*words, flush=True)


def rgb(colour):
    return ((colour >> 16) & 0xFF) / 255, ((colour >> 8) & 0xFF) / 255, (colour & 0xFF) / 255


def noise(width, height):
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_RGB24, width)
    return cairo.ImageSurface.create_for_data(bytearray(os.urandom(stride * height)), cairo.FORMAT_RGB24, width,
                                              height, stride)


class Painter:
    def __init__(self, area):
        self.area = area
        self.colour = 0x404040
        self.asked = None  # a colour asked for and not drawn yet
        self.motion = None  # (x, y, width, height, noise surface)
        self.frame = 0
        self.timer = 0
        self.pending = b""

    def draw(self, _area, cr):
        cr.set_source_rgb(*rgb(self.colour))
        cr.paint()
        if self.motion:
            x, y, width, height, surface = self.motion
            cr.set_source_surface(surface, x - (self.frame * STEP) % TRAVEL, y)
            cr.rectangle(x, y, width, height)
            cr.fill()
        elif self.asked is not None:
            say("DRAWN %06x %.2f" % (self.asked, time.time() * 1000))
            self.asked = None
        return True

    def tick(self):
        self.frame += 1
        x, y, width, height, _ = self.motion
        self.area.queue_draw_area(x, y, width, height)
        return True

    def command(self, words):
        if words[0] == "fill" and len(words) == 2:
            self.colour = self.asked = int(words[1], 16)
            self.area.queue_draw()
        elif words[0] == "motion" and len(words) in (2, 6):
            self.stop()
            numbers = [int(word) for word in words[1:]]
            x, y, width, height = numbers[:4] if len(numbers) == 5 else (
                0, 0, self.area.get_allocated_width(), self.area.get_allocated_height())
            self.motion = (x, y, width, height, noise(width + TRAVEL, height))
            self.timer = GLib.timeout_add(numbers[-1], self.tick)
            self.tick()
        elif words[0] == "still" and len(words) == 1:
            self.stop()
            self.area.queue_draw()
        else:
            say("UNKNOWN", *words)

    def stop(self):
        if self.timer:
            GLib.source_remove(self.timer)
            self.timer = 0
        self.motion = None

    def read(self, fd, _condition):
        data = os.read(fd, 4096)
        if not data:
            Gtk.main_quit()
            return False
        self.pending += data
        *lines, self.pending = self.pending.split(b"\n")
        for line in lines:
            words = line.decode("ascii", "replace").split()
            if words:
                self.command(words)
        return True


window = Gtk.Window(title="zarvo-bench-painter")
window.set_decorated(False)
drawing = Gtk.DrawingArea()
window.add(drawing)
painter = Painter(drawing)
drawing.connect("draw", painter.draw)
window.connect("destroy", Gtk.main_quit)
# The compositor shows the window a moment after mapping it.
window.connect("map-event", lambda *_: GLib.timeout_add(300, lambda: say("READY") and False))
GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_HIGH, GLib.IO_IN | GLib.IO_HUP, painter.read)
window.fullscreen()
window.show_all()
Gtk.main()
