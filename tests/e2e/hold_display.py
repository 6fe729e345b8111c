#!/usr/bin/env python3
"""Keeps one connection to the X server open until killed: an X server resets when its last
client leaves, and a program connecting during the reset cannot open the display. Prints
"held" once connected. Needs only libX11."""
import ctypes
import signal
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
if not x.XOpenDisplay(None):
    sys.exit("hold_display: cannot open the display")
print("held", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    signal.pause()
