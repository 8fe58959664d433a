"""A role in every script a Windows desktop draws, on the plaque and in the warning: Hebrew and
Arabic right to left (and Arabic joined), Chinese, Japanese, combining marks and emoji, each without
a single missing-glyph box. The prefix draws "Segoe UI" as Windows does (tests/wine/font_links.py).

Emoji outside the Basic Multilingual Plane (most of them, such as U+1F4BB) are left out: Wine's
GDI maps each UTF-16 unit of such a character on its own and draws two boxes, where Windows'
Uniscribe draws the character (in one colour; GDI draws no colour emoji)."""

import time
import unittest

from harness import Session, wait_until

FACE = (0x10, 0x13, 0x17)
ACCENT = (0x00, 0xff, 0xff)  # the accent without a desktop colour
WARNING_PANEL = (0x22, 0x0b, 0x0d)
WARNING_ROLE = (0xf1, 0xc7, 0xc7)

ROLES = {
    "Hebrew": "\u05e9\u05e8\u05ea \u05d1\u05e0\u05d9\u05d9\u05d4",            # a build server
    "Arabic": "\u062e\u0627\u062f\u0645 \u0627\u0644\u0628\u0646\u0627\u0621",  # a build server
    "Chinese": "\u6784\u5efa\u670d\u52a1\u5668",
    "Japanese": "\u30d3\u30eb\u30c9\u30b5\u30fc\u30d0\u30fc",
    "combining marks": "Cafe\u0301 n\u0303o a\u0308\u0323",
    "emoji": "\u2615 \u26a1 \u2b50 \u26d4 \u2764",
}


def ink(picture, box, background, color):
    """The pixels of `box` that are `color` drawn on `background`, anti-aliased edges included
    from halfway: a set of (x, y)."""
    direction = [c - b for c, b in zip(color, background)]
    length = sum(d * d for d in direction)
    found = set()
    for y in range(box[1], box[3]):
        for x in range(box[0], box[2]):
            i = (y * picture.width + x) * 3
            offset = [picture.data[i + k] - background[k] for k in range(3)]
            t = sum(o * d for o, d in zip(offset, direction)) / length
            residual = sum((o - t * d) ** 2 for o, d in zip(offset, direction)) ** 0.5
            if 0.5 < t < 1.1 and residual < 30:
                found.add((x, y))
    return found


def glyphs(pixels):
    """The 8-connected blobs of `pixels`, left to right, each as a frozenset of points relative to
    its own top left corner, with that corner."""
    left = set(pixels)
    blobs = []
    while left:
        stack = [left.pop()]
        blob = set(stack)
        while stack:
            x, y = stack.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    neighbour = (x + dx, y + dy)
                    if neighbour in left:
                        left.remove(neighbour)
                        blob.add(neighbour)
                        stack.append(neighbour)
        x0, y0 = min(p[0] for p in blob), min(p[1] for p in blob)
        blobs.append(((x0, y0), frozenset((x - x0, y - y0) for x, y in blob)))
    return sorted(blobs, key=lambda b: b[0][0])


def is_box(shape):
    """Whether the blob is the font's missing-glyph box, or a row of them touching: its top and
    bottom rows are full, and each of its columns is either a full wall or empty between them."""
    width = max(p[0] for p in shape) + 1
    height = max(p[1] for p in shape) + 1
    if width < 3 or height < 6:
        return False
    walls = 0
    for x in range(width):
        column = {y for cx, y in shape if cx == x}
        if len(column) >= height - 1:
            walls += 1
        elif column - {0, 1, height - 2, height - 1}:
            return False
    full_rows = sum(1 for y in (0, height - 1) if sum(1 for _, cy in shape if cy == y) >= width - 1)
    return walls >= 2 and full_rows == 2


def same_shape(a, b):
    return len(a ^ b) <= 0.05 * max(len(a), len(b))


class Scripts(unittest.TestCase):
    def role_on_plaque(self, session, role, name):
        """Shows `role` on the plaque and returns its glyphs."""
        x, y, w, h = session.geometry()
        band = (x + 14, y + 12, x + 278, y + 72)
        # What shows before the edit: the first role's change is told from it too.
        previous = getattr(self, "previous", None) or ink(session.screenshot(name), band, FACE, ACCENT)
        session.edit_config(role=role)
        last = [None]

        def shown_and_settled():
            # Another picture than before, and the same in two screenshots in a row: the paint after
            # the reload is complete, however slow the machine.
            pixels = ink(session.screenshot(name), band, FACE, ACCENT)
            settled = pixels and pixels != previous and pixels == last[0]
            last[0] = pixels
            return pixels if settled else None

        pixels = wait_until(shown_and_settled, 15, 0.3)
        self.assertTrue(pixels, f"the role {role!r} did not show")
        self.previous = pixels
        return glyphs(pixels)

    def assert_no_boxes(self, found, what):
        self.assertTrue(found, f"nothing drawn for {what}")
        self.assertFalse([b for b in found if is_box(b[1])], f"{what} draws missing-glyph boxes")

    def test_each_script_draws_on_the_plaque_and_the_warning(self):
        with Session() as session:
            # First, that a box is what a missing glyph looks like here: U+E000 is in no font.
            self.assertTrue(all(is_box(shape) for _, shape in self.role_on_plaque(session, "\ue000\ue000", "boxes")))
            for script, role in ROLES.items():
                with self.subTest(script):
                    found = self.role_on_plaque(session, role, "script-plaque-" + script.replace(" ", "-"))
                    self.assert_no_boxes(found, script + " on the plaque")
                    x, y, w, h = session.geometry()
                    session.click((x + 70, y + 84))  # Shutdown
                    self.assertTrue(wait_until(lambda: session.geometry()[2:] != (w, h), 10))
                    time.sleep(0.5)
                    wx, wy, ww, wh = session.geometry()
                    shot = session.screenshot("script-warning-" + script.replace(" ", "-"))
                    found = glyphs(ink(shot, (wx + 3, wy + 3, wx + ww - 3, wy + wh // 2), WARNING_PANEL, WARNING_ROLE))
                    self.assert_no_boxes(found, script + " in the warning")
                    session.key("Escape")
                    self.assertTrue(wait_until(lambda: session.geometry()[2:] == (w, h), 10))

    def test_hebrew_and_arabic_read_right_to_left_and_arabic_letters_join(self):
        with Session() as session:
            cases = [
                ("\u05e9", "\u05e9\u05e8\u05ea"),          # shin, and a word it begins
                ("\u05e9", "\u05e9\u05e8\u05ea!"),         # ... and the "!" at its end, on its left
                ("\u062f", "\u062f\u0627\u0631"),          # dal, which joins no letter after it
                ("\u062f", "\u062f\u0627\u0631!"),
            ]
            for first, word in cases:
                with self.subTest(word=word):
                    letter = self.role_on_plaque(session, first, "rtl-letter")
                    self.assertEqual(len(letter), 1)
                    drawn = self.role_on_plaque(session, word, "rtl-word")
                    # The first letter stands at the right end, where a right-to-left line begins.
                    self.assertTrue(same_shape(drawn[-1][1], letter[0][1]), f"{word!r} does not begin at the right")
                    self.assertGreater(drawn[-1][0][0], drawn[0][0][0])
            # beh, yeh, teh: three letters that join into one stroke (their dots apart).
            joined = self.role_on_plaque(session, "\u0628\u064a\u062a", "arabic-joined")
            strokes = [shape for _, shape in joined if len(shape) > 12]
            self.assertEqual(len(strokes), 1, "the letters are not joined")


if __name__ == "__main__":
    unittest.main()
