#!/usr/bin/python3
"""Draws the built-in Quib sprite sheets into web/public/assets, the frame figures the pages' detection must find
into tools/sprites/expected-frames.json, and a contact sheet for review into tools/sprites/contact-sheet.png.

Run with Debian's Python (python3-pil): /usr/bin/python3 tools/sprites/generate.py
"""
import json
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from actions import ROWS, row_poses  # noqa: E402
from detect import detect_file  # noqa: E402
from quib_art import CELL_H, CELL_W, draw_quib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, "web", "public", "assets")

OUTLINE = (74, 52, 78, 255)
INK = (46, 34, 52, 255)

AVATARS = [
    {"name": "Duvi", "columns": 8, "lossless": True, "ground_gap": 4, "ears": "bear", "clip": "star",
     "colours": {"body": (126, 214, 196, 255), "dark": (72, 160, 150, 255), "belly": (222, 250, 238, 255),
                 "inner": (250, 190, 200, 255), "accent": (255, 198, 64, 255), "cheek": (255, 150, 170, 150)}},
    {"name": "Davud", "columns": 8, "lossless": True, "ground_gap": 7, "ears": "antenna", "clip": "bow",
     "colours": {"body": (132, 184, 250, 255), "dark": (80, 122, 204, 255), "belly": (228, 240, 255, 255),
                 "inner": (255, 200, 210, 255), "accent": (240, 92, 110, 255), "cheek": (255, 150, 170, 150)}},
    {"name": "Verovi", "columns": 7, "lossless": False, "ground_gap": 5, "ears": "cat", "clip": "flower",
     "colours": {"body": (190, 166, 246, 255), "dark": (130, 104, 200, 255), "belly": (246, 238, 255, 255),
                 "inner": (255, 188, 214, 255), "accent": (255, 130, 170, 255), "cheek": (255, 140, 170, 150)}},
    {"name": "Dazo", "columns": 6, "lossless": False, "ground_gap": 6, "ears": "fox", "clip": "leaf",
     "colours": {"body": (255, 168, 96, 255), "dark": (214, 110, 56, 255), "belly": (255, 242, 222, 255),
                 "inner": (255, 214, 190, 255), "accent": (110, 196, 92, 255), "cheek": (255, 120, 120, 140)}},
]
DEFAULT = {"name": "default", "columns": 8, "lossless": True, "ground_gap": 5, "ears": "cat", "clip": "star",
           "colours": {"body": (214, 208, 222, 255), "dark": (150, 142, 164, 255), "belly": (250, 248, 252, 255),
                       "inner": (240, 200, 214, 255), "accent": (255, 198, 64, 255),
                       "cheek": (255, 150, 170, 140)}}


def build_sheet(avatar):
    look = dict(avatar)
    look["colours"] = dict(avatar["colours"], outline=OUTLINE, ink=INK, mouth=(200, 70, 90, 255))
    sheet = Image.new("RGBA", (avatar["columns"] * CELL_W, len(ROWS) * CELL_H), (0, 0, 0, 0))
    for r, row in enumerate(ROWS):
        for c, pose in enumerate(row_poses(row, avatar["columns"])):
            cell = draw_quib(pose, look, avatar["ground_gap"])
            left, top, right, _ = cell.getbbox()
            assert left >= 4 and top >= 5 and right <= CELL_W - 4, (avatar["name"], row, c, cell.getbbox())
            sheet.alpha_composite(cell, (c * CELL_W, r * CELL_H))
    return sheet


def save_sheet(sheet, avatar, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if avatar["lossless"]:
        sheet.save(path, "WEBP", lossless=True, quality=100, method=6, exact=False)
    else:
        sheet.save(path, "WEBP", lossless=False, quality=88, alpha_quality=100, method=6)


def contact_sheet(sheets):
    scale = 0.5
    label_w = 90
    cell_w, cell_h = int(CELL_W * scale), int(CELL_H * scale)
    width = label_w + sum(s.width for _, s in sheets) // 2 + 20 * len(sheets)
    height = 24 + len(ROWS) * cell_h
    out = Image.new("RGBA", (width, height), (250, 250, 250, 255))
    draw = ImageDraw.Draw(out)
    for r, row in enumerate(ROWS):
        draw.text((6, 24 + r * cell_h + cell_h // 2), row, fill=(40, 40, 40, 255))
    x = label_w
    for name, sheet in sheets:
        draw.text((x + 4, 6), name, fill=(40, 40, 40, 255))
        small = sheet.resize((sheet.width // 2, sheet.height // 2), Image.LANCZOS)
        checker = Image.new("RGBA", small.size, (236, 236, 240, 255))
        cd = ImageDraw.Draw(checker)
        for cx in range(0, small.width, cell_w):
            cd.line([(cx, 0), (cx, small.height)], fill=(200, 200, 210, 255))
        for cy in range(0, small.height, cell_h):
            cd.line([(0, cy), (small.width, cy)], fill=(200, 200, 210, 255))
        checker.alpha_composite(small)
        out.alpha_composite(checker, (x, 24))
        x += small.width + 20
    return out.convert("RGB")


def main():
    expected = {}
    reviewed = []
    for avatar in AVATARS + [DEFAULT]:
        sheet = build_sheet(avatar)
        if avatar is DEFAULT:
            path = os.path.join(ASSETS, "spritesheet.webp")
            key = "assets/spritesheet.webp"
        else:
            path = os.path.join(ASSETS, avatar["name"], "spritesheet.webp")
            key = "assets/%s/spritesheet.webp" % avatar["name"]
            reviewed.append((avatar["name"], sheet))
        save_sheet(sheet, avatar, path)
        expected[key] = detect_file(path)
        print(key, sheet.size, expected[key]["framesByRow"], expected[key]["footOffsetsByRow"])
    with open(os.path.join(HERE, "expected-frames.json"), "w") as out:
        json.dump(expected, out, indent=2)
        out.write("\n")
    contact_sheet(reviewed).quantize(colors=256).save(os.path.join(HERE, "contact-sheet.png"), optimize=True)


if __name__ == "__main__":
    main()
