#!/usr/bin/env python3
"""Writes the starter poses of poses/ from the sample character's rest pose.

usage: tools/starter_poses.py ARCHIVE_INSPECT_JSON OUT_DIR
  ARCHIVE_INSPECT_JSON is the output of `ilvan-archive inspect --primitives ilvan2.bin`.

Each pose points chosen bones along directions in the character's own terms (front, up,
left), parents first, each by the smallest turn from where its parent left it; every other
bone keeps its rest turn against its parent. The hip bone, which rises from the root on the
floor to the pelvis, is then leaned back just far enough that the lowest vertex lies on the
floor (y = 0), since a pose file holds turns and no position: to the front or the back (a
lean to the side would tip the pelvis and the hip sockets over), whichever keeps the body's
middle nearer above the root, where the camera looks; a jump keeps it upright. Each file ends
with the sample's rest lines.
"""
import json
import math
import sys


def mul(p, q):
    px, py, pz, pw = p
    qx, qy, qz, qw = q
    return (pw * qx + px * qw + py * qz - pz * qy,
            pw * qy + py * qw + pz * qx - px * qz,
            pw * qz + pz * qw + px * qy - py * qx,
            pw * qw - px * qx - py * qy - pz * qz)


def conj(q):
    return (-q[0], -q[1], -q[2], q[3])


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def rotate(q, v):
    r = mul(mul(q, (v[0], v[1], v[2], 0.0)), conj(q))
    return r[:3]


def swing(a, b):
    a, b = unit(a), unit(b)
    d = sum(x * y for x, y in zip(a, b))
    c = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    if d < -0.999999:
        return (1.0, 0.0, 0.0, 0.0)
    return unit((c[0], c[1], c[2], 1.0 + d))


def direction(front=0.0, up=0.0, left=0.0):
    # The model's axes: y runs down, the character faces -z, its left is +x.
    return unit((left, -up, -front))


def side(s, front=0.0, up=0.0, out=0.0):
    """A direction for the bone on side s (1 left, -1 right); out is away from the body."""
    return direction(front, up, s * out)


def limbs(arms=None, legs=None):
    """Aims for both sides from functions of the side (1 left, -1 right)."""
    aims = {}
    for s, prefix in ((1, "l_"), (-1, "r_")):
        for part in (arms, legs):
            if part:
                for bone, aim in part(s).items():
                    aims[prefix + bone] = aim
    return aims


def stand():
    return limbs(arms=lambda s: {"arm_upper": side(s, 0.05, -1, 0.18), "arm_lower": side(s, 0.15, -1, 0.05)},
                 legs=lambda s: {"leg_upper": side(s, 0, -1, 0.04), "leg_lower": side(s, 0, -1, 0.02),
                                 "boot2": side(s, 1, 0, 0.12)})


def walk():
    aims = {"torso": direction(0.05, 1)}
    aims.update({"l_leg_upper": direction(0.42, -1, 0.03), "l_leg_lower": direction(0.3, -1),
                 "l_boot2": direction(1, 0.25, 0.1),
                 "r_leg_upper": direction(-0.32, -1, -0.03), "r_leg_lower": direction(-0.7, -1),
                 "r_boot2": direction(1, -0.45, -0.1),
                 "r_arm_upper": direction(0.4, -1, -0.15), "r_arm_lower": direction(0.9, -1, -0.05),
                 "l_arm_upper": direction(-0.4, -1, 0.15), "l_arm_lower": direction(-0.25, -1, 0.05)})
    return aims


def run():
    aims = {"torso": direction(0.3, 1), "head": direction(0.05, 1)}
    aims.update({"l_leg_upper": direction(1, -0.55, 0.05), "l_leg_lower": direction(0.15, -1),
                 "l_boot2": direction(1, 0.1, 0.1),
                 "r_leg_upper": direction(-0.45, -1, -0.05), "r_leg_lower": direction(-1, -0.35),
                 "r_boot2": direction(0.3, -1, -0.1),
                 "r_arm_upper": direction(0.7, -1, -0.2), "r_arm_lower": direction(1, 0.7, 0.1),
                 "l_arm_upper": direction(-0.7, -1, 0.2), "l_arm_lower": direction(0.5, -0.3, 0.1)})
    return aims


def sit_chair():
    aims = {"torso": direction(0.05, 1)}
    aims.update(limbs(arms=lambda s: {"arm_upper": side(s, 0.45, -1, 0.15), "arm_lower": side(s, 1, -0.25, -0.05)},
                      legs=lambda s: {"leg_upper": side(s, 1, 0, 0.12), "leg_lower": side(s, 0.08, -1, 0.02),
                                      "boot2": side(s, 1, 0, 0.1)}))
    return aims


def sit_floor():
    # On the floor, the legs out in front, the hands on the knees.
    aims = {"torso": direction(0.1, 1)}
    aims.update(limbs(arms=lambda s: {"arm_upper": side(s, 0.35, -1, 0.12), "arm_lower": side(s, 1, -0.45, 0.0)},
                      legs=lambda s: {"leg_upper": side(s, 1, 0.0, 0.16), "leg_lower": side(s, 1, 0.0, 0.02),
                                      "boot1": side(s, 1, 0.0, 0.02), "boot2": side(s, 0.25, 1, 0.1)}))
    return aims


def kneel():
    # On the right knee, the left foot flat in front, the left forearm on the left knee.
    aims = {"torso": direction(0.05, 1)}
    aims.update({"l_leg_upper": direction(1, 0.15, 0.1), "l_leg_lower": direction(0.08, -1, 0.02),
                 "l_boot1": direction(0.08, -1, 0.02), "l_boot2": direction(1, 0, 0.1),
                 "r_leg_upper": direction(0.0, -1, -0.06), "r_leg_lower": direction(-1, 0.3, -0.02),
                 "r_boot1": direction(-1, 0.3, -0.02), "r_boot2": direction(0.5, -1, 0.0),
                 "l_arm_upper": direction(0.45, -1, 0.1), "l_arm_lower": direction(1, -0.2, -0.1),
                 "r_arm_upper": direction(0.1, -1, -0.15), "r_arm_lower": direction(0.3, -1, -0.05)})
    return aims


def crouch():
    aims = {"torso": direction(0.55, 1), "head": direction(0.1, 1)}
    aims.update(limbs(arms=lambda s: {"arm_upper": side(s, 1, -0.7, 0.12), "arm_lower": side(s, 1, -0.25, -0.1)},
                      legs=lambda s: {"leg_upper": side(s, 1, -0.3, 0.3), "leg_lower": side(s, -0.35, -1, 0.05),
                                      "boot2": side(s, 1, 0, 0.15)}))
    return aims


def wave():
    aims = stand()
    aims.update({"r_arm_upper": direction(0.1, 0.35, -1), "r_arm_lower": direction(0.15, 1, -0.25),
                 "r_hand": direction(0.1, 1, -0.35), "head": direction(0.05, 1, -0.05)})
    return aims


def point():
    aims = stand()
    aims.update({"r_arm_upper": direction(1, 0.08, -0.3), "r_arm_lower": direction(1, 0.1, -0.2),
                 "r_hand": direction(1, 0.1, -0.15), "head": direction(0.15, 1, -0.1),
                 "l_leg_upper": direction(0.15, -1, 0.06), "r_leg_upper": direction(-0.08, -1, -0.03)})
    return aims


def arms_crossed():
    aims = stand()
    aims.update({"l_arm_upper": direction(0.5, -1, 0.22), "l_arm_lower": direction(0.35, 0.12, -1),
                 "r_arm_upper": direction(0.55, -1, -0.22), "r_arm_lower": direction(0.45, 0.22, 1),
                 "head": direction(-0.05, 1)})
    return aims


def jump():
    aims = {"torso": direction(0.1, 1), "head": direction(0, 1)}
    aims.update(limbs(arms=lambda s: {"arm_upper": side(s, 0.2, 1, 0.55), "arm_lower": side(s, 0.1, 1, 0.3)},
                      legs=lambda s: {"leg_upper": side(s, 1, -0.15, 0.18), "leg_lower": side(s, -0.35, -1, 0.05),
                                      "boot2": side(s, 1, -0.3, 0.12)}))
    return aims


def lie():
    # On the back, the head to the back (+z), the face up.
    aims = {"torso": direction(-1, 0.02), "head": direction(-1, 0.12),
            # the ponytail laid out on the floor beyond the head
            "hair": direction(-1, -0.5), "hair1": direction(-1, -0.2), "hair2": direction(-1, 0.0),
            "hair3": direction(-1, 0.0), "hair4": direction(-1, 0.0),
            # the flap laid along the thighs
            "flap": direction(1, 0.3), "flap1": direction(1, 0.05), "flap2": direction(1, 0.0)}
    aims.update(limbs(arms=lambda s: {"arm_upper": side(s, 1, -0.03, 0.3), "arm_lower": side(s, 1, 0.1, 0.1)},
                      legs=lambda s: {"leg_upper": side(s, 1, 0.03, 0.07), "leg_lower": side(s, 1, 0.0, 0.0),
                                      "boot1": side(s, 1, 0.0, 0.0), "boot2": side(s, 0.1, 1, 0.15)}))
    return aims


# The poses whose hip leans one way only: lying on the back, toward the head.
LEAN_WAYS = {"lie": (math.pi,)}

POSES = {"stand": stand, "walk": walk, "run": run, "sit-chair": sit_chair, "sit-floor": sit_floor,
         "kneel": kneel, "crouch": crouch, "wave": wave, "point": point, "arms-crossed": arms_crossed,
         "jump": jump, "lie": lie}


def pose_of(bones, aims, hip_lean, lean_way=math.pi):
    """Local turns: the hip leaned by hip_lean radians from upright towards lean_way (0 the
    front, pi/2 the left), then the aims."""
    world = []
    local = []
    for b in bones:
        rest = tuple(b["orientation"])
        parent = b["parent"]
        w = rest if parent is None else mul(world[parent], rest)
        name = b["name"]
        if name == "hip":
            target = direction(math.sin(hip_lean) * math.cos(lean_way), math.cos(hip_lean),
                               math.sin(hip_lean) * math.sin(lean_way))
            w = mul(swing(rotate(w, (0, 0, 1)), target), w)
        elif name in aims:
            w = mul(swing(rotate(w, (0, 0, 1)), aims[name]), w)
        elif name.endswith("boot1") and name.replace("boot1", "leg_lower") in aims:
            w = mul(swing(rotate(w, (0, 0, 1)), rotate(world[parent], (0, 0, 1))), w)
        world.append(w)
        local.append(w if parent is None else mul(conj(world[parent]), w))
    return world, local


def vertices(bones, world):
    """Every vertex of the pose in the model."""
    joint = []
    for i, b in enumerate(bones):
        parent = b["parent"]
        if parent is None:
            joint.append((0.0, 0.0, 0.0))
        else:
            tip = rotate(world[parent], (0, 0, bones[parent]["length"]))
            joint.append(tuple(j + t for j, t in zip(joint[parent], tip)))
        for v in b.get("mesh", {}).get("vertices", []):
            p = rotate(world[i], v)
            yield tuple(j + c for j, c in zip(joint[i], p))


def lowest(bones, world):
    """The largest y (the lowest point: y runs down) of any vertex."""
    return max(p[1] for p in vertices(bones, world))


def off_centre(bones, world):
    """How far the middle of the pose's bounds lies from the vertical through the root."""
    points = list(vertices(bones, world))
    x = (min(p[0] for p in points) + max(p[0] for p in points)) / 2
    z = (min(p[2] for p in points) + max(p[2] for p in points)) / 2
    return math.hypot(x, z)


def floor_lean(bones, aims, way):
    """The hip's lean towards way that puts the lowest vertex on the floor."""
    if lowest(bones, pose_of(bones, aims, 0.0, way)[0]) >= 0.0:
        return 0.0
    low, high = 0.0, math.radians(89.5)
    for _ in range(60):
        lean = (low + high) / 2
        if lowest(bones, pose_of(bones, aims, lean, way)[0]) < 0.0:
            low = lean
        else:
            high = lean
    return (low + high) / 2


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bones = json.load(open(sys.argv[1]))["bones"]
    for name, make in POSES.items():
        aims = make()
        lean, way = 0.0, 0.0
        if name != "jump":
            leans = [(floor_lean(bones, aims, way), way) for way in LEAN_WAYS.get(name, (0.0, math.pi))]
            lean, way = min(leans, key=lambda l: off_centre(bones, pose_of(bones, aims, l[0], l[1])[0]))
        _, local = pose_of(bones, aims, lean, way)
        with open(f"{sys.argv[2]}/{name}.txt", "w") as out:
            for b, q in zip(bones, local):
                out.write("%.6f %.6f %.6f %.6f %s\n" % (q[0], q[1], q[2], q[3], b["name"]))
            # The sample's rest, so a copy of the file anywhere carries onto another character's
            # rest; each of the sample's bones has the role of its name.
            for b in bones:
                q = b["orientation"]
                out.write("%.6f %.6f %.6f %.6f @rest %s %s\n" % (q[0], q[1], q[2], q[3], b["name"], b["name"]))
        print(f"{name}: hip leaned {math.degrees(lean):.1f} degrees towards {math.degrees(way):.0f}")


if __name__ == "__main__":
    main()
