#!/usr/bin/env python3
"""Writes assets/animators/RiderClips.json, the rider's clips, blends and layer masks, from the pose
table below. Run it after editing the table: python3 tools/rider_clips.py

A pose names bone rotations in degrees (x pitches forward, y turns right, z rolls left; each in its
parent's frame, on top of the rest pose) and the hips' offset in metres (x right, y up, z forward).
Left-side entries are mirrored for the right with R(...); the IK pass moves hands and feet onto the
bar and pedals afterwards, so limb angles here only set how the joints bend and the body's posture.
"""
import json
import os

def mirror(bones):
    out = {}
    for name, (x, y, z) in bones.items():
        if name.startswith("Left"):
            out["Right" + name[4:]] = [x, -y, -z]
        elif name.startswith("Right"):
            out["Left" + name[5:]] = [x, -y, -z]
        else:
            out[name] = [x, -y, -z]
    return out

def both(**bones):
    """Bones given for the left side, copied mirrored to the right."""
    out = {}
    for name, r in bones.items():
        out[name] = list(r)
        if name.startswith("Left"):
            out["Right" + name[4:]] = [r[0], -r[1], -r[2]]
    return out

def pose(hips=(0, 0, 0), **bones):
    return {"hips": list(hips), "bones": dict(bones)}

def merge(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out

ARMS = both(LeftShoulder=(0, 0, 0), LeftUpperArm=(-62, 0, -12), LeftLowerArm=(-28, 0, 0), LeftHand=(-18, 0, 0),
            LeftFingers=(55, 0, 0))
ARMS_BENT = both(LeftUpperArm=(-55, 0, -18), LeftLowerArm=(-50, 0, 0), LeftHand=(-15, 0, 0), LeftFingers=(55, 0, 0))
SEATED_LEGS = both(LeftUpperLeg=(-62, 0, 0), LeftLowerLeg=(78, 0, 0), LeftFoot=(0, 0, 0))
STANDING_LEGS = both(LeftUpperLeg=(-42, 0, 0), LeftLowerLeg=(58, 0, 0))
CROUCH_LEGS = both(LeftUpperLeg=(-80, 0, 0), LeftLowerLeg=(105, 0, 0))

POSES = {
    # Seated, back at 40 degrees, head up to the trail.
    "Seated": pose((0, 0, 0), Hips=[12, 0, 0], Spine=[14, 0, 0], Chest=[14, 0, 0], Neck=[-14, 0, 0],
                   Head=[-20, 0, 0], **ARMS, **SEATED_LEGS),
    # Attack position: off the saddle, hips back and up, chest low, elbows out.
    "Attack": pose((0, 0.09, -0.07), Hips=[26, 0, 0], Spine=[12, 0, 0], Chest=[10, 0, 0], Neck=[-20, 0, 0],
                   Head=[-22, 0, 0], **ARMS_BENT, **STANDING_LEGS),
    "Crouch": pose((0, -0.08, -0.1), Hips=[34, 0, 0], Spine=[14, 0, 0], Chest=[10, 0, 0], Neck=[-26, 0, 0],
                   Head=[-24, 0, 0], **both(LeftUpperArm=(-50, 0, -22), LeftLowerArm=(-70, 0, 0),
                                            LeftFingers=(55, 0, 0)), **CROUCH_LEGS),
    "CrouchDeep": pose((0, -0.13, -0.12), Hips=[40, 0, 0], Spine=[16, 0, 0], Chest=[10, 0, 0], Neck=[-30, 0, 0],
                       Head=[-26, 0, 0], **both(LeftUpperArm=(-48, 0, -25), LeftLowerArm=(-80, 0, 0),
                                                LeftFingers=(55, 0, 0)),
                       **both(LeftUpperLeg=(-88, 0, 0), LeftLowerLeg=(118, 0, 0))),
    # Full extension at the top of the hop: legs long, arms pulling the bar up.
    "Extend": pose((0, 0.14, -0.03), Hips=[14, 0, 0], Spine=[8, 0, 0], Chest=[6, 0, 0], Neck=[-12, 0, 0],
                   Head=[-16, 0, 0], **ARMS, **both(LeftUpperLeg=(-25, 0, 0), LeftLowerLeg=(30, 0, 0))),
    "Air": pose((0, 0.05, -0.05), Hips=[24, 0, 0], Spine=[12, 0, 0], Chest=[10, 0, 0], Neck=[-20, 0, 0],
                Head=[-22, 0, 0], **ARMS_BENT, **both(LeftUpperLeg=(-52, 0, 0), LeftLowerLeg=(72, 0, 0))),
    # Landing absorb: knees and elbows soak up the touch-down.
    "Absorb": pose((0, -0.1, -0.08), Hips=[32, 0, 0], Spine=[14, 0, 0], Chest=[10, 0, 0], Neck=[-26, 0, 0],
                   Head=[-24, 0, 0], **both(LeftUpperArm=(-50, 0, -22), LeftLowerArm=(-68, 0, 0),
                                            LeftFingers=(55, 0, 0)), **CROUCH_LEGS),
    # Manual: hips far back over the rear wheel, arms straight.
    "Manual": pose((0, 0.04, -0.12), Hips=[2, 0, 0], Spine=[4, 0, 0], Chest=[2, 0, 0], Neck=[-4, 0, 0],
                   Head=[-8, 0, 0], **both(LeftUpperArm=(-82, 0, -8), LeftLowerArm=(-6, 0, 0), LeftFingers=(55, 0, 0)),
                   **STANDING_LEGS),
    # Stoppie: hips forward and high over the bar.
    "Stoppie": pose((0, 0.04, 0.04), Hips=[40, 0, 0], Spine=[10, 0, 0], Chest=[6, 0, 0], Neck=[-30, 0, 0],
                    Head=[-26, 0, 0], **ARMS_BENT, **both(LeftUpperLeg=(-30, 0, 0), LeftLowerLeg=(40, 0, 0))),
}

def variant(base, hips=None, **bones):
    """A pose from `base` with some bones turned further (degrees added) and the hips moved."""
    p = json.loads(json.dumps(POSES[base]))
    for name, r in bones.items():
        cur = p["bones"].get(name, [0, 0, 0])
        p["bones"][name] = [cur[0] + r[0], cur[1] + r[1], cur[2] + r[2]]
    if hips is not None:
        p["hips"] = [p["hips"][i] + hips[i] for i in range(3)]
    return p

# Steering lean: the body rolls into the turn and looks through it (negative Horizontal is left).
for base in ("Seated", "Attack"):
    POSES[base + "LeanLeft"] = variant(base, (-0.04, 0, 0), Hips=(0, -6, 9), Spine=(0, -6, 4), Head=(0, -10, -6))
    POSES[base + "LeanRight"] = variant(base, (0.04, 0, 0), Hips=(0, 6, -9), Spine=(0, 6, -4), Head=(0, 10, 6))
POSES["AttackBack"] = variant("Attack", (0, -0.02, -0.12), Hips=(-12, 0, 0), LeftLowerArm=(20, 0, 0),
                              RightLowerArm=(20, 0, 0))
POSES["AttackForward"] = variant("Attack", (0, 0.02, 0.1), Hips=(10, 0, 0), LeftLowerArm=(-20, 0, 0),
                                 RightLowerArm=(-20, 0, 0))
# Stopped with a foot on the ground: the hips slide towards that foot, the leg reaches down.
POSES["FootDownLeft"] = variant("Seated", (-0.05, -0.05, 0), Hips=(-6, 0, 8), Spine=(0, 0, -5),
                                LeftUpperLeg=(52, 0, -6), LeftLowerLeg=(-70, 0, 0))
POSES["FootDownRight"] = variant("Seated", (0.05, -0.05, 0), Hips=(-6, 0, -8), Spine=(0, 0, 5),
                                 RightUpperLeg=(52, 0, 6), RightLowerLeg=(-70, 0, 0))
POSES["AirBack"] = variant("Air", (0, 0, -0.08), Hips=(-10, 0, 0), Head=(-8, 0, 0))
POSES["AirForward"] = variant("Air", (0, 0.02, 0.06), Hips=(12, 0, 0), Head=(6, 0, 0))
POSES["Backflip"] = variant("Air", (0, 0, -0.1), Hips=(-14, 0, 0), Neck=(-12, 0, 0), Head=(-14, 0, 0))
POSES["Frontflip"] = variant("Air", (0, 0.04, 0.08), Hips=(16, 0, 0), Neck=(10, 0, 0), Head=(12, 0, 0))
POSES["SpinLeft"] = variant("Air", None, Spine=(0, -18, 0), Chest=(0, -12, 0), Head=(0, -25, 0))
POSES["SpinRight"] = variant("Air", None, Spine=(0, 18, 0), Chest=(0, 12, 0), Head=(0, 25, 0))
POSES["WhipLeft"] = variant("Air", (-0.05, 0, 0), Hips=(0, -20, 10), Spine=(0, 10, 0), Head=(0, 20, 0))
POSES["WhipRight"] = variant("Air", (0.05, 0, 0), Hips=(0, 20, -10), Spine=(0, -10, 0), Head=(0, -20, 0))

def single(name, pose_name=None):
    return {"name": name, "loop": True, "keys": [{"t": 0, "pose": pose_name or name}]}

# The pedalling cycle, one crank turn: at phase 0 the left pedal is at the top and the crank turns
# it forwards, so at 0.25 it is ahead, at 0.5 at the bottom and at 0.75 behind. Thighs rise and fall
# with their pedal; the hips rock towards the leg that pushes (ahead of the crank, 0..0.5 for the left).
def pedal_keys(base, rock, bob):
    def leg(phase):  # thigh and knee for a pedal at `phase` (0 top, 0.25 ahead, 0.5 bottom, 0.75 behind)
        return {0: (-16, 24), 0.25: (-10, -12), 0.5: (16, -26), 0.75: (8, 16)}[phase]
    keys = []
    for t in (0, 0.25, 0.5, 0.75):
        lu, ll = leg(t)
        ru, rl = leg((t + 0.5) % 1.0)
        roll = {0: 0, 0.25: rock, 0.5: 0, 0.75: -rock}[t]
        y = {0: 0, 0.25: -bob, 0.5: 0, 0.75: -bob}[t]
        key = {"t": t, "pose": base, "hips": [POSES[base]["hips"][0], POSES[base]["hips"][1] + y, POSES[base]["hips"][2]],
               "bones": {}}
        b = POSES[base]["bones"]
        add = lambda name, d: [b.get(name, [0, 0, 0])[i] + d[i] for i in range(3)]
        key["bones"]["LeftUpperLeg"] = add("LeftUpperLeg", (lu, 0, 0))
        key["bones"]["LeftLowerLeg"] = add("LeftLowerLeg", (ll, 0, 0))
        key["bones"]["RightUpperLeg"] = add("RightUpperLeg", (ru, 0, 0))
        key["bones"]["RightLowerLeg"] = add("RightLowerLeg", (rl, 0, 0))
        key["bones"]["Hips"] = add("Hips", (0, roll * 0.5, roll))
        keys.append(key)
    return keys

CLIPS = [single(n) for n in POSES]
CLIPS += [
    {"name": "PedalSeated", "loop": True, "interpolation": "smooth", "keys": pedal_keys("Seated", 3, 0.0)},
    {"name": "PedalStanding", "loop": True, "interpolation": "smooth", "keys": pedal_keys("Attack", 7, 0.03)},
    # The hop: down into the bike (HopDownForce at 0.1), up to full extension (HopUpForce at 0.6),
    # then the legs tuck into the air pose.
    {"name": "Hop", "loop": False, "keys": [{"t": 0, "pose": "Crouch"}, {"t": 0.25, "pose": "CrouchDeep"},
                                            {"t": 0.6, "pose": "Extend"}, {"t": 1.0, "pose": "Air"}]},
    {"name": "Landing", "loop": False, "keys": [{"t": 0, "pose": "Air"}, {"t": 0.35, "pose": "Absorb"},
                                                {"t": 1.0, "pose": "Attack"}]},
    # Brake levers: index and middle fingers pull the lever towards the grip.
    {"name": "LeftLeverOpen", "keys": [{"t": 0, "bones": {"LeftLowerArm": [-28, 0, 0], "LeftHand": [-18, 0, 0],
                                                          "LeftFingers": [35, 0, 0]}}]},
    {"name": "LeftLeverPulled", "keys": [{"t": 0, "bones": {"LeftLowerArm": [-28, 0, 0], "LeftHand": [-22, 0, 0],
                                                            "LeftFingers": [80, 0, 0]}}]},
    {"name": "RightLeverOpen", "keys": [{"t": 0, "bones": {"RightLowerArm": [-28, 0, 0], "RightHand": [-18, 0, 0],
                                                           "RightFingers": [35, 0, 0]}}]},
    {"name": "RightLeverPulled", "keys": [{"t": 0, "bones": {"RightLowerArm": [-28, 0, 0], "RightHand": [-22, 0, 0],
                                                             "RightFingers": [80, 0, 0]}}]},
    {"name": "RightThumbShiftUp", "keys": [{"t": 0, "bones": {"RightLowerArm": [-28, 0, 0], "RightHand": [-18, 0, 0],
                                                              "RightFingers": [35, 0, 0]}},
                                           {"t": 0.5, "bones": {"RightLowerArm": [-28, 0, 0],
                                                                "RightHand": [-18, 12, 0], "RightFingers": [20, 25, 0]}},
                                           {"t": 1.0, "bones": {"RightLowerArm": [-28, 0, 0],
                                                                "RightHand": [-18, 0, 0], "RightFingers": [35, 0, 0]}}]},
    {"name": "RightThumbShiftDown", "keys": [{"t": 0, "bones": {"RightLowerArm": [-28, 0, 0],
                                                                "RightHand": [-18, 0, 0], "RightFingers": [35, 0, 0]}},
                                             {"t": 0.5, "bones": {"RightLowerArm": [-28, 0, 0],
                                                                  "RightHand": [-18, -12, 0],
                                                                  "RightFingers": [50, -25, 0]}},
                                             {"t": 1.0, "bones": {"RightLowerArm": [-28, 0, 0],
                                                                  "RightHand": [-18, 0, 0],
                                                                  "RightFingers": [35, 0, 0]}}]},
]

def blend1d(name, parameter, children):
    return {"name": name, "blend1d": parameter, "children": [{"at": at, "motion": m} for at, m in children]}

def blend2d(name, x, y, children):
    return {"name": name, "blend2d": [x, y], "children": [{"at": list(at), "motion": m} for at, m in children]}

MOTIONS = [
    blend1d("SeatedSteer", "Horizontal", [(-1, "SeatedLeanLeft"), (0, "Seated"), (1, "SeatedLeanRight")]),
    blend2d("AttackSteer", "Horizontal", "Longitudinal",
            [((0, 0), "Attack"), ((-1, 0), "AttackLeanLeft"), ((1, 0), "AttackLeanRight"), ((0, -1), "AttackBack"),
             ((0, 1), "AttackForward")]),
    # Seated when rolling slowly, up in the attack position from 4 m/s.
    blend1d("Rider/Riding", "Speed", [(1.0, "SeatedSteer"), (4.0, "AttackSteer")]),
    blend1d("Rider/Standstill", "SeatedLeftRight", [(0, "FootDownRight"), (1, "FootDownLeft")]),
    blend1d("Rider/Pedalling", "HPedalling", [(0, "PedalSeated"), (1, "PedalStanding")]),
    blend1d("Rider/Preload", "TrickPreloaded", [(0, "Crouch"), (1, "CrouchDeep")]),
    {"name": "Rider/Hop", "clip": "Hop"},
    {"name": "Rider/Landing", "clip": "Landing"},
    blend1d("Rider/Air", "NoFlipPitch", [(-1, "AirBack"), (0, "Air"), (1, "AirForward")]),
    {"name": "Rider/Backflip", "clip": "Backflip"},
    {"name": "Rider/Frontflip", "clip": "Frontflip"},
    {"name": "Rider/LeftSpin", "clip": "SpinLeft"},
    {"name": "Rider/RightSpin", "clip": "SpinRight"},
    blend1d("Rider/Whip", "WhipPerc", [(-1, "WhipLeft"), (0, "Air"), (1, "WhipRight")]),
    {"name": "Rider/Manual", "clip": "Manual"},
    {"name": "Rider/Stoppie", "clip": "Stoppie"},
    blend1d("Rider/LeftBrakeLever", "FrontBrake", [(0, "LeftLeverOpen"), (1, "LeftLeverPulled")]),
    blend1d("Rider/RightBrakeLever", "RearBrake", [(0, "RightLeverOpen"), (1, "RightLeverPulled")]),
    {"name": "Rider/RightThumbShiftUp", "clip": "RightThumbShiftUp"},
    {"name": "Rider/RightThumbShiftDown", "clip": "RightThumbShiftDown"},
]

MASKS = {
    "RightHand": ["RightLowerArm", "RightHand", "RightFingers"],
    "LeftHand": ["LeftLowerArm", "LeftHand", "LeftFingers"],
}

def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = {"name": "Rider", "source": "generated by tools/rider_clips.py from its pose table; edit that, not this",
           "poses": POSES, "clips": CLIPS, "motions": MOTIONS, "masks": MASKS}
    path = os.path.join(root, "assets", "animators", "RiderClips.json")
    with open(path, "w") as f:
        json.dump(out, f, indent=1, sort_keys=False)
        f.write("\n")
    print("wrote", os.path.relpath(path, root))

if __name__ == "__main__":
    main()
