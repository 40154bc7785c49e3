"""The nine rows of a Quib sheet as lists of poses: idle, run_right, run_left, wave, jump, fail, waiting, run,
reviewed. Each function answers `count` poses of one loop."""
import math

from quib_art import Pose

ROWS = ["idle", "run_right", "run_left", "wave", "jump", "fail", "waiting", "run", "reviewed"]
# frames wanted per row; a sheet with fewer columns keeps the first ones of a loop drawn for its own count
WANTED = {"idle": 6, "run_right": 8, "run_left": 8, "wave": 6, "jump": 7, "fail": 6, "waiting": 5, "run": 8,
          "reviewed": 8}


def _phase(i, count):
    return 2 * math.pi * i / count


def idle(count):
    poses = []
    for i in range(count):
        breath = math.sin(_phase(i, count))
        poses.append(Pose(squash=0.035 * breath, bob=1.5 * (1 - breath), look=0.25,
                          eyes="closed" if i == count - 2 else "open",
                          arm_left=195 - 4 * breath, arm_right=165 + 4 * breath))
    return poses


def _run(count, direction, eyes="open", mouth="open"):
    poses = []
    for i in range(count):
        p = _phase(i, count)
        stride = math.cos(p)
        lift_a, lift_b = max(0.0, math.sin(p)) * 11, max(0.0, -math.sin(p)) * 11
        forward = 13 * stride * direction
        poses.append(Pose(look=0.9 * direction, lean=7 * direction, bob=4 * abs(math.sin(p)), eyes=eyes,
                          mouth=mouth, foot_left=(forward, lift_a), foot_right=(-forward, lift_b),
                          arm_left=180 + 45 * stride, arm_right=180 - 45 * stride, ear_tilt=-4 * direction))
    return poses


def run_right(count):
    return _run(count, 1)


def run_left(count):
    # drawn on its own: the face turns left while the clip stays on the figure's right side
    poses = _run(count, -1, mouth="smile")
    for pose in poses:
        pose.arm_left, pose.arm_right = 360 - pose.arm_right, 360 - pose.arm_left
    return poses


def run(count):
    return _run(count, 1, eyes="happy")


def wave(count):
    poses = []
    for i in range(count):
        swing = math.sin(_phase(i, count))
        poses.append(Pose(look=0.2, eyes="happy", mouth="open", arm_right=38 + 28 * swing, arm_left=200,
                          lean=2 * swing, ear_tilt=2 * swing))
    return poses


def jump(count):
    # crouch, take off, rise, apex, fall, land, recover
    heights = [0, 8, 24, 30, 24, 6, 0, 0]
    squash = [0.22, -0.1, -0.14, 0.0, -0.08, 0.12, 0.05, 0.0]
    poses = []
    for i in range(count):
        k = round(i * (len(heights) - 1) / max(1, count - 1))
        air = heights[k] > 0
        poses.append(Pose(lift=heights[k], squash=squash[k], look=0.3, eyes="open" if air else "closed",
                          mouth="o" if air else "smile", arm_left=325 if air else 215, arm_right=35 if air else 145,
                          foot_left=(-3, 4 if air else 0), foot_right=(3, 4 if air else 0)))
    return poses


def fail(count):
    poses = []
    for i in range(count):
        t = i / max(1, count - 1)
        droop = min(1.0, t * 1.6)
        wobble = math.sin(_phase(i, count) * 2) * (1 - droop)
        poses.append(Pose(squash=0.16 * droop, lean=6 * wobble - 4 * droop, look=-0.15,
                          eyes="cross" if i < 2 else "sad", mouth="frown", arm_left=205 + 10 * droop,
                          arm_right=155 - 10 * droop, ear_tilt=-8 * droop,
                          extras=[("sweat", 46, 10 + 10 * t, 6)] + ([("tear", -20, 64, 4)] if i >= 2 else [])))
    return poses


def waiting(count):
    poses = []
    for i in range(count):
        tap = 6 if i % 2 == 1 else 0
        poses.append(Pose(look=0.1, eyes="up", mouth="flat", foot_right=(2, tap), arm_left=160, arm_right=200,
                          bob=0.5 * tap, extras=[("dots", 30, -26, min(3, i + 1))]))
    return poses


def reviewed(count):
    poses = []
    for i in range(count):
        p = _phase(i, count)
        hop = max(0.0, math.sin(p)) * 22
        poses.append(Pose(lift=hop, squash=-0.08 if hop > 4 else 0.08, eyes="happy", mouth="open", look=0.2,
                          arm_left=330 + 15 * math.sin(p * 2), arm_right=30 - 15 * math.sin(p * 2),
                          extras=[("star", -60 + 6 * math.cos(p), 10 + 5 * math.sin(p), 8),
                                  ("spark", 62, 30 + 6 * math.cos(p), 6 + 2 * math.sin(p))]))
    return poses


BUILDERS = {"idle": idle, "run_right": run_right, "run_left": run_left, "wave": wave, "jump": jump, "fail": fail,
            "waiting": waiting, "run": run, "reviewed": reviewed}


def row_poses(row, columns):
    return BUILDERS[row](min(columns, WANTED[row]))
