#pragma once

struct _XDisplay;

namespace zarvo {

// Virtual displays as RandR monitors without outputs, carved from screen area that an output shows but
// no monitor claims: a wide virtual screen (Xvfb) whose real monitor is declared over part of it
// (xrandr --setmonitor). Area no output shows is no use: the X server keeps the pointer out of it. On
// a desktop whose monitors are its outputs there is no such room, and so no virtual display. Each is
// named after its id, so any process can find it again.

// True when the server has RandR 1.5 monitors and room for one more virtual display.
bool canAddVirtualDisplay(_XDisplay *display);

// Adds one virtual display as large as the primary monitor (or the room left) and answers its id, the
// lowest one free. Throws NativeError when there is no room or the server refuses.
int addVirtualDisplay(_XDisplay *display);

// Removes the virtual display with that id; false when there is none.
bool removeVirtualDisplay(_XDisplay *display, int id);

}  // namespace zarvo
