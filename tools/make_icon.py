#!/usr/bin/python3
"""Draws the 32 x 32 window and tray icon: Quib's round face."""
import sys
from PIL import Image, ImageDraw

scale = 8  # draw large, then shrink for smooth edges
size = 32 * scale
image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
d = ImageDraw.Draw(image)
s = lambda v: int(v * scale)
d.ellipse([s(3), s(5), s(29), s(30)], fill=(255, 138, 76, 255), outline=(120, 52, 24, 255), width=s(1.4))
d.polygon([(s(7), s(9)), (s(9), s(1.5)), (s(14), s(6))], fill=(255, 138, 76, 255), outline=(120, 52, 24, 255))
d.polygon([(s(25), s(9)), (s(23), s(1.5)), (s(18), s(6))], fill=(255, 138, 76, 255), outline=(120, 52, 24, 255))
d.ellipse([s(10), s(14), s(13.5), s(18.5)], fill=(40, 26, 20, 255))
d.ellipse([s(18.5), s(14), s(22), s(18.5)], fill=(40, 26, 20, 255))
d.ellipse([s(11), s(14.8), s(12.3), s(16.1)], fill=(255, 255, 255, 255))
d.ellipse([s(19.5), s(14.8), s(20.8), s(16.1)], fill=(255, 255, 255, 255))
d.arc([s(13), s(18), s(19), s(23)], 20, 160, fill=(90, 36, 20, 255), width=s(1.2))
d.ellipse([s(6.5), s(19), s(9.5), s(21.5)], fill=(255, 110, 120, 170))
d.ellipse([s(22.5), s(19), s(25.5), s(21.5)], fill=(255, 110, 120, 170))
image.resize((32, 32), Image.LANCZOS).save(sys.argv[1] if len(sys.argv) > 1 else "icon-32.png")
