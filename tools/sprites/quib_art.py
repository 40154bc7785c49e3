"""Drawing of one Quib frame: a round mochi-like creature with ears, a belly, big eyes and small feet.

Everything is drawn at SCALE times the cell size and reduced afterwards, which gives smooth edges.
"""
import math

from PIL import Image, ImageDraw

CELL_W, CELL_H = 192, 208
SCALE = 4
ZOOM = 1.15


class Pose:
    """What one frame shows. Offsets are cell pixels; angles degrees (positive = clockwise on screen)."""

    def __init__(self, **values):
        self.lift = 0.0          # whole figure raised above the ground
        self.bob = 0.0           # body raised above the feet
        self.squash = 0.0        # > 0 wider and lower, < 0 taller
        self.lean = 0.0
        self.look = 0.0          # -1 facing left .. +1 facing right
        self.eyes = "open"       # open, closed, happy, sad, cross, up
        self.mouth = "smile"     # smile, open, frown, o, flat
        self.arm_left = 200.0    # arm angles, 180 = hanging down, 0 = straight up
        self.arm_right = 160.0
        self.foot_left = (0.0, 0.0)   # (x shift, lift)
        self.foot_right = (0.0, 0.0)
        self.extras = []         # ("sweat"|"dots"|"star"|"spark"|"tear", x, y, size)
        self.ear_tilt = 0.0
        self.__dict__.update(values)


def _s(v):
    return v * SCALE


def _w(v):
    return max(1, int(round(v * SCALE)))


def _ellipse(draw, cx, cy, rx, ry, fill, outline=None, width=0):
    draw.ellipse([_s(cx - rx), _s(cy - ry), _s(cx + rx), _s(cy + ry)], fill=fill, outline=outline,
                 width=_w(width) if width else 0)


def _polygon(draw, points, fill, outline=None):
    draw.polygon([(_s(x), _s(y)) for x, y in points], fill=fill, outline=outline, width=_w(2) if outline else 0)


def _star(draw, cx, cy, r, fill):
    points = []
    for i in range(10):
        angle = math.pi / 2 + i * math.pi / 5
        radius = r if i % 2 == 0 else r * 0.45
        points.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    _polygon(draw, points, fill)


def _arm(draw, shoulder, angle, length, radius, fill, outline):
    rad = math.radians(angle)
    x = shoulder[0] + math.sin(rad) * length
    y = shoulder[1] - math.cos(rad) * length
    _ellipse(draw, x, y, radius, radius, fill, outline, 2)


def _raised_arm(draw, shoulder, angle, length, radius, fill, outline):
    rad = math.radians(angle)
    hand = (shoulder[0] + math.sin(rad) * length, shoulder[1] - math.cos(rad) * length)
    line = [(_s(shoulder[0]), _s(shoulder[1])), (_s(hand[0]), _s(hand[1]))]
    draw.line(line, fill=outline, width=_w(radius * 1.5 + 2.5))
    draw.line(line, fill=fill, width=_w(radius * 1.5 - 0.5))
    _ellipse(draw, hand[0], hand[1], radius, radius, fill, outline, 2)


def _ears(draw, style, cx, top, look, tilt, colours):
    body, dark, inner, outline = colours["body"], colours["dark"], colours["inner"], colours["outline"]
    shift = look * 8
    for side in (-1, 1):
        x = cx + side * 30 + shift
        lean = side * (8 + tilt)
        if style == "cat":
            tip = (x + lean, top - 26)
            _polygon(draw, [(x - 17, top + 10), tip, (x + 17, top + 10)], body, outline)
            _polygon(draw, [(x - 9, top + 6), (x + lean * 0.8, top - 15), (x + 9, top + 6)], inner)
        elif style == "bear":
            _ellipse(draw, x + side * 4, top - 2, 15, 15, body, outline, 2)
            _ellipse(draw, x + side * 4, top - 2, 8, 8, inner)
        elif style == "fox":
            # the right ear folds over: the figure's one lopsided feature besides its clip
            if side == 1:
                _polygon(draw, [(x - 14, top + 8), (x + 20, top - 16), (x + 14, top + 12)], body, outline)
                _polygon(draw, [(x - 6, top + 6), (x + 13, top - 10), (x + 10, top + 8)], inner)
            else:
                _polygon(draw, [(x - 16, top + 10), (x - 6 + lean, top - 36), (x + 14, top + 8)], body, outline)
                _polygon(draw, [(x - 8, top + 6), (x - 5 + lean * 0.8, top - 24), (x + 7, top + 6)], inner)
        elif style == "antenna":
            if side == 1:
                draw.line([(_s(x - 8), _s(top + 6)), (_s(x + 6 + tilt), _s(top - 14))], fill=dark, width=_w(4))
                _ellipse(draw, x + 7 + tilt, top - 17, 8, 8, colours["accent"], outline, 2)


def draw_quib(pose, look, ground_gap):
    """Answers one RGBA cell of CELL_W x CELL_H for the pose and the avatar's look."""
    big = Image.new("RGBA", (_s(CELL_W), _s(CELL_H)), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    c = look["colours"]
    outline = c["outline"]
    ground = CELL_H - ground_gap - pose.lift
    cx = CELL_W / 2
    body_w = 46 * (1 + pose.squash * 0.5)
    body_h = 50 * (1 - pose.squash * 0.6)
    body_cy = ground - 14 - body_h - pose.bob
    top = body_cy - body_h

    # feet first, so that the body overlaps them
    for side, (dx, up) in ((-1, pose.foot_left), (1, pose.foot_right)):
        fx = cx + side * 19 + dx + pose.look * 6
        _ellipse(draw, fx, ground - 7 - up, 14, 7, c["dark"], outline, 2)

    _ears(draw, look["ears"], cx, top + 8, pose.look, pose.ear_tilt, c)
    shoulder_y = body_cy + 8
    arms = [((cx - body_w + 8, shoulder_y), pose.arm_left), ((cx + body_w - 8, shoulder_y), pose.arm_right)]
    # a raised arm reaches out above the shoulder and is drawn over the body; hanging ones tuck behind it
    raised = [math.cos(math.radians(angle)) > 0.2 for _, angle in arms]
    for (shoulder, angle), up in zip(arms, raised):
        if not up:
            _arm(draw, shoulder, angle, 20, 9.5, c["body"], outline)
    _ellipse(draw, cx, body_cy, body_w, body_h, c["body"], outline, 2.5)
    _ellipse(draw, cx + pose.look * 10, body_cy + body_h * 0.42, body_w * 0.6, body_h * 0.45, c["belly"])
    _face(draw, pose, cx, body_cy, body_w, c)
    for (shoulder, angle), up in zip(arms, raised):
        if up:
            _raised_arm(draw, shoulder, angle, 30, 9.5, c["body"], outline)
    _clip(draw, look["clip"], cx + body_w * 0.62, top + 14, c)
    for extra in pose.extras:
        _extra(draw, extra, cx, top, c)

    # the figure is drawn small and enlarged about its ground point
    inverse = 1 / ZOOM
    big = big.transform(big.size, Image.AFFINE, (inverse, 0, _s(cx) * (1 - inverse), 0, inverse,
                                                 _s(ground) * (1 - inverse)), resample=Image.BICUBIC)
    if pose.lean:
        box = big.getbbox()
        big = big.rotate(-pose.lean, resample=Image.BICUBIC, center=(_s(cx), _s(ground)))
        # the lean must not push a foot below the ground
        drop = big.getbbox()[3] - box[3]
        if drop:
            big = big.transform(big.size, Image.AFFINE, (1, 0, 0, 0, 1, drop), resample=Image.BICUBIC)
    return big.resize((CELL_W, CELL_H), Image.LANCZOS)


def _face(draw, pose, cx, cy, body_w, c):
    ink = c["ink"]
    shift = pose.look * 16
    spacing = 17 - abs(pose.look) * 4
    ey = cy - 8
    for side in (-1, 1):
        ex = cx + shift + side * spacing
        if pose.eyes == "open" or pose.eyes == "up":
            up = -4 if pose.eyes == "up" else 0
            _ellipse(draw, ex, ey + up, 6, 8, ink)
            _ellipse(draw, ex + 2, ey + up - 3, 2.4, 2.8, (255, 255, 255, 255))
        elif pose.eyes == "closed":
            draw.line([(_s(ex - 6), _s(ey)), (_s(ex + 6), _s(ey))], fill=ink, width=_w(2.5))
        elif pose.eyes == "happy":
            draw.arc([_s(ex - 7), _s(ey - 5), _s(ex + 7), _s(ey + 7)], 200, 340, fill=ink, width=_w(3))
        elif pose.eyes == "sad":
            draw.arc([_s(ex - 7), _s(ey - 2), _s(ex + 7), _s(ey + 10)], 20, 160, fill=ink, width=_w(3))
        elif pose.eyes == "cross":
            for d in (-1, 1):
                draw.line([(_s(ex - 5), _s(ey - 5 * d)), (_s(ex + 5), _s(ey + 5 * d))], fill=ink, width=_w(2.5))
        _ellipse(draw, ex + side * 8, ey + 11, 6, 3.5, c["cheek"])
    mx, my = cx + shift, ey + 14
    if pose.mouth == "smile":
        draw.arc([_s(mx - 6), _s(my - 5), _s(mx + 6), _s(my + 3)], 20, 160, fill=ink, width=_w(2.5))
    elif pose.mouth == "open":
        draw.chord([_s(mx - 7), _s(my - 4), _s(mx + 7), _s(my + 8)], 0, 180, fill=c["mouth"], outline=ink,
                   width=_w(2))
    elif pose.mouth == "frown":
        draw.arc([_s(mx - 6), _s(my + 1), _s(mx + 6), _s(my + 9)], 200, 340, fill=ink, width=_w(2.5))
    elif pose.mouth == "o":
        _ellipse(draw, mx, my + 2, 3.5, 4.5, c["mouth"], ink, 1.5)
    else:
        draw.line([(_s(mx - 5), _s(my + 2)), (_s(mx + 5), _s(my + 2))], fill=ink, width=_w(2.5))


def _clip(draw, style, x, y, c):
    """The avatar's one asymmetric accessory, always on the figure's right side as drawn."""
    if style == "flower":
        for i in range(5):
            angle = i * 2 * math.pi / 5
            _ellipse(draw, x + 7 * math.cos(angle), y + 7 * math.sin(angle), 5.5, 5.5, c["accent"])
        _ellipse(draw, x, y, 4, 4, (255, 224, 102, 255))
    elif style == "star":
        _star(draw, x, y, 11, c["accent"])
    elif style == "leaf":
        _polygon(draw, [(x - 2, y + 8), (x + 6, y - 12), (x + 16, y - 4), (x + 4, y + 8)], c["accent"], c["outline"])
    elif style == "bow":
        _polygon(draw, [(x, y), (x - 11, y - 8), (x - 11, y + 8)], c["accent"], c["outline"])
        _polygon(draw, [(x, y), (x + 11, y - 8), (x + 11, y + 8)], c["accent"], c["outline"])
        _ellipse(draw, x, y, 3.5, 3.5, c["outline"])


def _extra(draw, extra, cx, top, c):
    kind, dx, dy, size = extra
    x, y = cx + dx, top + dy
    if kind == "sweat":
        _polygon(draw, [(x, y - size * 1.8), (x - size, y), (x + size, y)], (120, 190, 255, 255), c["outline"])
        _ellipse(draw, x, y, size, size, (120, 190, 255, 255), c["outline"], 1.5)
    elif kind == "tear":
        _ellipse(draw, x, y, size * 0.7, size, (120, 185, 255, 230))
    elif kind == "dots":
        for i in range(int(size)):
            _ellipse(draw, x + i * 11, y, 3.5, 3.5, c["ink"])
    elif kind == "star":
        _star(draw, x, y, size, (255, 214, 64, 255))
    elif kind == "spark":
        draw.line([(_s(x - size), _s(y)), (_s(x + size), _s(y))], fill=(255, 236, 140, 255), width=_w(2.5))
        draw.line([(_s(x), _s(y - size)), (_s(x), _s(y + size))], fill=(255, 236, 140, 255), width=_w(2.5))
