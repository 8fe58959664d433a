"""The X screen read directly through Xlib, for measurements that a screenshot tool would disturb:
the top-level windows by title, and the pixels of a part of the screen as 0xRRGGBB values."""

import array
import ctypes
import os


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Display:
    def __init__(self, name=None):
        """name: the display to open (":5"); DISPLAY when none."""
        x = self.x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window that goes away between two requests must not end the bench.
        self._ignore_errors = ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self._ignore_errors)
        self.display = x.XOpenDisplay(name.encode() if name else None)
        if not self.display:
            raise RuntimeError("cannot open the display " + (name or os.environ.get("DISPLAY", "")))
        self.root = x.XDefaultRootWindow(self.display)
        attributes = XWindowAttributes()
        x.XGetWindowAttributes(self.display, self.root, ctypes.byref(attributes))
        self.size = (attributes.width, attributes.height)

    def window(self, title):
        """(x, y, width, height) of the viewable top-level window with this title, or None."""
        x = self.x
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        try:
            for i in range(count.value):
                name = ctypes.c_char_p()
                if not x.XFetchName(self.display, children[i], ctypes.byref(name)):
                    continue
                matches = name.value == title.encode()
                x.XFree(name)
                if not matches:
                    continue
                attributes = XWindowAttributes()
                if (x.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes))
                        and attributes.map_state == IS_VIEWABLE):
                    found = (attributes.x, attributes.y, attributes.width, attributes.height)
                    break
        finally:
            if children:
                x.XFree(children)
        return found

    def pixels(self, box):
        """The 0xRRGGBB values of the pixels inside box, as read from the screen."""
        left, top = max(box[0], 0), max(box[1], 0)
        right, bottom = min(box[0] + box[2], self.size[0]), min(box[1] + box[3], self.size[1])
        if right <= left or bottom <= top:
            return array.array("I")
        image = self.x.XGetImage(self.display, self.root, left, top, right - left, bottom - top, 0xFFFFFFFF, Z_PIXMAP)
        if not image:
            return array.array("I")
        try:
            picture = image.contents
            data = ctypes.string_at(picture.data, picture.bytes_per_line * picture.height)
        finally:
            self.x.XFree(image.contents.data)
            self.x.XFree(image)
        if picture.bits_per_pixel != 32:
            raise RuntimeError("the bench reads 32-bit pixels only")
        data = bytearray(data)
        data[3::4] = bytes(len(data) // 4)  # the padding byte, which the server may set
        return array.array("I", data)

    def close(self):
        self.x.XCloseDisplay(self.display)
