"""The pages' frame detection, applied to a transparent sheet: which cells of each row are frames, and how many
empty pixel rows lie below the feet. The figures go to expected-frames.json next to the sheets."""
from PIL import Image

ALPHA_VISIBLE = 16


def _metrics(mask, width, height):
    inset_x, inset_y = max(2, width * 2 // 100), max(2, height * 2 // 100)
    inner = mask.crop((inset_x, inset_y, width - inset_x, height - inset_y))
    visible = inner.histogram()[255]
    box = inner.getbbox()
    bottom_gap = 0
    if visible:
        need = max(2, width // 100)
        for y in range(height - 1, -1, -1):
            if mask.crop((0, y, width, y + 1)).histogram()[255] >= need:
                bottom_gap = max(0, height - 1 - y)
                break
    cw = box[2] - box[0] if box else 0
    ch = box[3] - box[1] if box else 0
    return {"visible": visible, "bottom_gap": bottom_gap, "width": cw, "height": ch,
            "density": visible / max(1, cw * ch) if visible else 0, "ratio": visible / max(1, width * height)}


def _passes(m, peak, width, height):
    minimum = max(96, int(width * height * 0.006))
    return (m["visible"] >= max(minimum, 0.16 * peak["visible"]) and m["ratio"] >= max(0.004, 0.18 * peak["ratio"])
            and m["density"] >= 0.025 and m["width"] >= 0.08 * width and m["height"] >= 0.08 * height)


def _longest_run(columns):
    best, current = [], []
    for c in columns:
        current = current + [c] if current and c == current[-1] + 1 else [c]
        if len(current) > len(best):
            best = current
    return best if len(columns) > 1 else list(columns)


def detect(sheet, width=192, height=208, columns=8, rows=9):
    alpha = sheet.getchannel("A").point(lambda a: 255 if a > ALPHA_VISIBLE else 0)
    for x, y in ((0, 0), (sheet.width - 1, 0), (0, sheet.height - 1), (sheet.width - 1, sheet.height - 1)):
        assert sheet.getpixel((x, y))[3] == 0, "sheet corners must be transparent"
    usable_columns = min(columns, sheet.width // width)
    usable_rows = min(rows, sheet.height // height)
    frames_by_row, offsets, gaps = [], [], []
    for r in range(rows):
        if r >= usable_rows:
            frames_by_row.append([])
            offsets.append(0)
            continue
        cells = [_metrics(alpha.crop((c * width, r * height, (c + 1) * width, (r + 1) * height)), width, height)
                 for c in range(usable_columns)]
        peak = max(cells, key=lambda m: m["visible"]) if cells else {"visible": 0, "ratio": 0}
        if peak["visible"] < max(96, int(width * height * 0.006)):
            frames_by_row.append([])
            offsets.append(0)
            continue
        kept = [c for c, m in enumerate(cells) if _passes(m, peak, width, height)]
        row_gaps = [cells[c]["bottom_gap"] for c in kept]
        frames_by_row.append(_longest_run(kept))
        offsets.append(min(row_gaps) if row_gaps else 0)
        gaps += row_gaps
    return {"columns": usable_columns, "rows": usable_rows, "footOffsetY": min(gaps) if gaps else 0,
            "footOffsetsByRow": offsets, "framesByRow": frames_by_row}


def detect_file(path):
    with Image.open(path) as image:
        return detect(image.convert("RGBA"))
