#!/usr/bin/env python3
"""Draws the first-time hint's sprites (a pointing hand and a press ring) into assets/sprites/.

Plain Python, no imaging library: each sprite is a few rounded shapes painted back to front, each
with its own outline (so folded fingers read against the palm), anti-aliased by supersampling.
Run from anywhere: python3 tools/sprites/make_hint_sprites.py
"""
import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "sprites"
SUPER = 3  # samples per pixel along each axis


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def ring(cx, cy, radius, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - half_width


def render(width, height, parts, outline):
    """parts: (distance function, fill rgb, outline rgb or None), painted in order."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x, y = px + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER
                    colour, alpha = (0, 0, 0), 0.0
                    for dist, fill, line in parts:
                        d = dist(x, y)
                        if d < 0:  # inside: the outline is the part's rim, `outline` wide
                            colour, alpha = (fill if line is None or d < -outline else line), 1.0
                    for i in range(3):
                        acc[i] += colour[i] * alpha
                    acc[3] += alpha
            a = acc[3] / (SUPER * SUPER)
            if acc[3] > 0:
                row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def hand():
    white, ink, cuff = (255, 255, 255), (28, 37, 48), (255, 122, 26)
    # The fingertip (the touch point) is at the top centre of the sprite.
    parts = [
        (rounded_rect(84, 150, 206, 282, 38), white, ink),  # palm
        (capsule(190, 172, 190, 205, 22), white, ink),      # folded fingers, back to front
        (capsule(166, 160, 166, 198, 23), white, ink),
        (capsule(142, 156, 142, 196, 24), white, ink),
        (capsule(92, 230, 54, 176, 23), white, ink),        # thumb
        (capsule(112, 36, 112, 190, 26), white, ink),       # index finger
        (rounded_rect(92, 266, 198, 318, 12), cuff, ink),   # sleeve
    ]
    return render(224, 320, parts, outline=7)


def press_ring():
    return render(128, 128, [(ring(64, 64, 50, 7), (255, 255, 255), None)], outline=0)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "hint_hand.png", 224, 320, hand())
    write_png(OUT / "hint_ring.png", 128, 128, press_ring())
    print("wrote", OUT / "hint_hand.png", "and", OUT / "hint_ring.png")


if __name__ == "__main__":
    main()
