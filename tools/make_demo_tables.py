#!/usr/bin/env python3
"""Writes the six type tables of the demo data set (elements, weapons,
vehicles, soldiers and the two sides' team types) into data/game/Data/Base/.

The tables are committed as the text this script writes; run it again after
changing a description below:  python3 tools/make_demo_tables.py
Every row is one tab-separated line; lines starting with '#' are comments.
"""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "game", "Data", "Base")


def write_table(name, header, rows):
    path = os.path.join(OUT, name)
    with open(path, "w", newline="\n") as f:
        f.write("%d\n" % len(rows))
        for line in header:
            f.write("# " + line + "\n")
        for r in rows:
            f.write("\t".join(str(v) for v in r) + "\n")


# --- Elements -------------------------------------------------------------------
# A template: height, protA[4], protB[4], sight[4], lastProt, kind, damageClass,
# foot[3] (prone, crouch, stand), mobility[5], C, D, flags (set of numbers),
# valueE, damageForm, floor, rubble, crush, next, tree, then the blast values: hardness, blast resistance
# (0 explosive, 1 weak cover where shells burst, 2 plain, more shelters), blast screen, blast-proof mark
def element(name, height=0, prot_a=(0, 0, 0, 0), prot_b=(0, 0, 0, 0), sight=(0, 0, 0, 0), last=0, kind=0,
            damage=0, foot=(12, 10, 8), mob=(10, 8, 8, 6, 6), c=0, d=0, flags=(), value_e=0, form=2, floor=0,
            rubble=-1, crush=-1, nxt=-1, tree=-1, hard=0, resist=2, screen=0, proof=0):
    bits = [1 if n in flags else 0 for n in range(18)]
    return [name, height, *prot_a, *prot_b, *sight, last, kind, damage, *foot, *mob, c, d, *bits, value_e, form,
            floor, rubble, crush, nxt, tree, hard, resist, screen, proof]


# Column positions of the blast values in an element row (0-based) and of flag 9 (rounds enter it).
HARD, RESIST, SCREEN, PROOF = 52, 53, 54, 55
FLAG9 = 27 + 9


def blast(row, hard=None, resist=None, screen=None, proof=None):
    """Sets an element row's blast values (those given)."""
    for col, v in ((HARD, hard), (RESIST, resist), (SCREEN, screen), (PROOF, proof)):
        if v is not None:
            row[col] = v


RUBBLE = 200          # "Rubble"
FUEL_DRUMS = 360      # explosive (blast resistance 0), burns into its wreck
BURST_DRUMS = 361
AMMO_DUMP = 362       # explosive, blown to a crater
BLASTED_DUMP = 363
MINEFIELD = 364       # hazard (flag 11), cleared or crushed into the next
CLEARED_MINES = 365
DESTROYED_BRIDGE = 222
CRUSHED_FENCE = 201
CRUSHED_BRUSH = 202
BROKEN_HEDGE = 203
BURNT_GROUND = 204

DIG = 14  # flag 14: ground the fortification code may dig in


# Open ground is of damage form 1 (plain): a shell leaves a crater on it, smoke and fire take on it.
# Damage form 2 (does not burn) is kept for roads and tracks, gravel and sand, water, stone and what the
# tables set it for.
def open_ground(name, foot=(12, 10, 8), mob=(10, 8, 8, 6, 6), form=1):
    return element(name, foot=foot, mob=mob, flags=(DIG,), form=form)


# Step costs (mob=) by mobility column: 0 towed guns, 1 wheeled, 2 half-tracks, 3 (no kit vehicle
# drives it), 4 tracked armour. Column 4 carries every tank and the assault gun and has the costs the
# medium tanks always drove on: woods, hedges, the wooden bridge and marsh are open to it, the high
# stone wall is not. The kit's maps need no ground that only a heavier tank crosses, and the tanks
# must cross River Crossing's wooden bridge and the village's woods.
def elements():
    rows = [None] * 366
    rows[0] = open_ground("Open Ground")
    rows[1] = open_ground("Grass")
    rows[2] = element("Paved Road", foot=(12, 9, 6), mob=(8, 4, 5, 5, 5))
    rows[3] = open_ground("Dirt Road", foot=(12, 9, 7), mob=(9, 5, 6, 5, 5), form=2)
    # Water and marsh are slow through their step costs (flag 11 marks hazards only); C is the breakdown
    # value and D the bog value of vehicle movement.
    rows[4] = element("Shallow Water", foot=(0, 40, 32), mob=(60, 60, 45, 36, 36), d=24)
    rows[5] = element("Deep Water", foot=(0, 0, 0), mob=(0, 0, 0, 0, 0))
    rows[6] = open_ground("Wheat Field", foot=(14, 12, 10), mob=(12, 12, 10, 8, 8))
    rows[6][11:15] = [40, 60, 0, 0]  # tall crop hides a prone or crouching man
    rows[7] = element("Rough Ground", prot_a=(40, 20, 0, 0), foot=(16, 14, 12), mob=(24, 40, 20, 12, 12), flags=(DIG,),
                      form=1)
    rows[8] = element("Rocks", height=1, prot_a=(160, 120, 40, 0), prot_b=(80, 60, 20, 0), sight=(80, 40, 0, 0),
                      foot=(20, 18, 16), mob=(0, 0, 60, 30, 30), c=4, value_e=20)
    rows[9] = element("Shell Crater", prot_a=(200, 80, 0, 0), prot_b=(100, 40, 0, 0), foot=(14, 14, 14),
                      mob=(30, 60, 30, 16, 16), c=2, d=12, flags=(DIG, 4))
    rows[10] = element("Hedge", height=1, prot_a=(60, 60, 40, 20), prot_b=(30, 30, 20, 10), sight=(400, 400, 200, 0),
                       kind=1, damage=1, foot=(30, 30, 30), mob=(0, 0, 40, 30, 30), c=2, d=10, flags=(5, 10),
                       value_e=30, crush=BROKEN_HEDGE, rubble=BROKEN_HEDGE)
    rows[11] = element("Low Stone Wall", height=1, prot_a=(300, 260, 120, 40), prot_b=(200, 160, 60, 20),
                       sight=(300, 100, 0, 0), kind=1, damage=2, foot=(24, 24, 24), mob=(0, 0, 0, 40, 40), c=4,
                       value_e=40, form=3, rubble=RUBBLE)
    rows[12] = element("Stone Wall", height=2, prot_a=(380, 360, 300, 200), prot_b=(260, 240, 200, 120),
                       sight=(512, 512, 300, 0), kind=1, damage=3, foot=(0, 0, 0), mob=(0, 0, 0, 0, 0), c=6,
                       value_e=60, form=3, rubble=RUBBLE)
    rows[13] = element("Wooden Fence", height=1, prot_a=(20, 20, 10, 0), prot_b=(10, 10, 5, 0), sight=(60, 40, 0, 0),
                       kind=1, damage=1, foot=(20, 20, 20), mob=(0, 0, 30, 14, 14), c=1, flags=(5, 10), value_e=10,
                       crush=CRUSHED_FENCE, rubble=CRUSHED_FENCE)
    rows[14] = element("Brush", prot_a=(40, 30, 10, 0), sight=(200, 120, 40, 0), kind=2, damage=1, foot=(16, 14, 12),
                       mob=(0, 30, 20, 12, 12), c=2, d=6, flags=(5, 10), crush=CRUSHED_BRUSH, rubble=CRUSHED_BRUSH)
    rows[15] = element("Mud", foot=(18, 16, 14), mob=(0, 60, 40, 30, 30), c=1, d=40, flags=(DIG,))
    rows[16] = element("Wreck", height=2, prot_a=(360, 340, 300, 200), prot_b=(300, 280, 240, 160),
                       sight=(512, 512, 400, 0), kind=1, damage=3, foot=(20, 20, 20), mob=(0, 0, 0, 0, 0), c=30,
                       value_e=80, form=4)
    for i, name in enumerate(["Light Woods", "Woods", "Dense Woods", "Orchard", "Pine Woods", "Birch Woods",
                              "Light Woods 2", "Woods 2", "Dense Woods 2", "Orchard 2", "Pine Woods 2",
                              "Birch Woods 2", "Woods Edge", "Woods Edge 2"]):
        # Trees stand 10, 12 and 14 high (a storey is 12) over every eye, so a
        # sight line at any height below their tops is obscured, the crowns
        # (height class 3) a little less than the trunks and undergrowth.
        dense = 1 + (i % 3)
        rows[17 + i] = element(name, height=8 + 2 * dense, prot_a=(60 * dense, 50 * dense, 40 * dense, 20 * dense),
                               prot_b=(40 * dense, 30 * dense, 20 * dense, 10 * dense),
                               sight=(120 * dense, 120 * dense, 100 * dense, 60 * dense), kind=2, damage=1,
                               foot=(16, 14, 12), mob=(0, 0, 0, 20 * dense, 20 * dense), c=2 * dense, d=8 * dense,
                               flags=(6, 10), value_e=10 * dense, rubble=BURNT_GROUND, tree=i)
    # 31..35: gravel, sand, marsh, cobbles, field track
    rows[31] = open_ground("Gravel", foot=(12, 10, 8), mob=(9, 6, 7, 6, 6), form=2)
    rows[32] = open_ground("Sand", foot=(14, 12, 10), mob=(14, 14, 10, 8, 8), form=2)
    rows[32][26] = 8  # soft: a little bog value (D)
    rows[33] = element("Marsh", foot=(30, 30, 26), mob=(0, 0, 80, 70, 70), d=48)
    rows[34] = element("Cobbles", foot=(12, 9, 6), mob=(8, 5, 6, 5, 5))
    rows[35] = open_ground("Field Track", foot=(12, 9, 7), mob=(9, 6, 7, 6, 6), form=2)
    rows[36] = open_ground("Ground")  # the reference ground
    # 37..99: buildings, ground floor and upper floors of several styles.
    styles = ["Farmhouse", "Town House", "Barn", "Church", "Shop", "Stone House", "Cottage"]
    row = 37
    for s, style in enumerate(styles):
        for part, (height, floor, prot, sight) in enumerate([(2, 0, 300, 512), (3, 1, 260, 512), (2, 0, 340, 512),
                                                              (3, 1, 280, 512), (3, 2, 240, 512), (2, 0, 200, 400),
                                                              (3, 1, 220, 400), (2, 0, 320, 512), (3, 2, 260, 512)]):
            names = ["Wall", "Upper Wall", "Corner", "Upper Corner", "Roof", "Door", "Window", "Interior",
                     "Attic"]
            rows[row] = element("%s %s" % (style, names[part]), height=height,
                                prot_a=(prot, prot, prot - 40, prot - 80), prot_b=(prot - 60, prot - 60, prot - 100,
                                                                                   prot - 120),
                                sight=(sight, sight, sight, sight // 2), last=1 if part == 7 else 0, kind=3,
                                damage=2 + (s % 2), foot=(16, 14, 12), mob=(0, 0, 0, 0, 0), c=40, d=20,
                                flags=(3, 6, 8), value_e=50, form=5, floor=floor, rubble=RUBBLE, nxt=RUBBLE)
            row += 1
    # rows 100..199: terrain variants (so that maps can vary their ground).
    kinds = [(1, "Grass"), (6, "Wheat Field"), (14, "Brush"), (7, "Rough Ground"), (3, "Dirt Road")]
    for i in range(100, 200):
        base, name = kinds[i % len(kinds)]
        r = list(rows[base])
        r[0] = "%s %d" % (name, i - 99)
        rows[i] = r
    rows[200] = element("Rubble", height=1, prot_a=(240, 200, 120, 40), prot_b=(160, 120, 80, 20),
                        sight=(200, 100, 0, 0), kind=1, damage=0, foot=(18, 16, 14), mob=(0, 0, 40, 24, 24), c=4,
                        value_e=30, form=6, flags=(DIG,))
    rows[201] = element("Crushed Fence", foot=(14, 12, 10), mob=(12, 10, 10, 7, 7))
    rows[202] = element("Crushed Brush", foot=(14, 12, 10), mob=(12, 10, 10, 7, 7), flags=(DIG,))
    rows[203] = element("Broken Hedge", prot_a=(30, 20, 10, 0), sight=(100, 60, 0, 0), foot=(18, 16, 14),
                        mob=(0, 30, 20, 12, 12), flags=(DIG,))
    rows[204] = element("Burnt Ground", foot=(12, 10, 8), mob=(10, 8, 8, 6, 6), flags=(DIG,))
    rows[205] = element("Foxhole", prot_a=(420, 380, 160, 40), prot_b=(300, 260, 120, 20), foot=(14, 14, 14),
                        mob=(30, 40, 30, 20, 20), flags=(12,), value_e=10)
    rows[206] = element("Gun Pit", prot_a=(400, 360, 200, 60), prot_b=(280, 240, 140, 40), foot=(14, 14, 14),
                        mob=(30, 40, 30, 20, 20), flags=(13,), value_e=10)
    rows[207] = element("Foxhole Spoil", height=1, prot_a=(120, 80, 20, 0), foot=(14, 12, 10), mob=(12, 10, 10, 8, 8),
                        flags=(15,))
    rows[208] = element("Gun Pit Spoil", height=1, prot_a=(140, 100, 30, 0), foot=(14, 12, 10),
                        mob=(12, 10, 10, 8, 8), flags=(16,))
    rows[209] = element("Trench", prot_a=(460, 420, 200, 60), prot_b=(320, 280, 140, 40), foot=(12, 12, 14),
                        mob=(0, 0, 60, 40, 40), flags=(DIG, 9, 4))
    for i in range(210, 222):
        r = list(rows[17 + (i - 210) % 14])
        r[0] = "Woods %d" % (i - 207)
        rows[i] = r
    rows[DESTROYED_BRIDGE] = element("Destroyed Bridge", foot=(0, 0, 0), mob=(0, 0, 0, 0, 0), form=2)
    rows[223] = element("Wooden Bridge", foot=(12, 10, 8), mob=(10, 8, 8, 8, 8), kind=0, damage=1,
                        flags=(7,), form=2, rubble=DESTROYED_BRIDGE)
    rows[224] = element("Stone Bridge", foot=(12, 9, 6), mob=(8, 5, 6, 5, 5), kind=0, damage=3, flags=(7,),
                        form=2, rubble=DESTROYED_BRIDGE)
    for i in range(225, 309):
        base = [0, 1, 3, 6, 31, 35][i % 6]
        r = list(rows[base])
        r[0] = "%s %d" % (rows[base][0], i - 224)
        rows[i] = r
    rows[309] = element("Bridge Deck", foot=(12, 9, 6), mob=(8, 6, 6, 6, 6), flags=(7,), rubble=DESTROYED_BRIDGE)
    for i in range(310, 360):
        base = [37, 46, 55, 64, 73, 82, 91][i % 7]
        r = list(rows[base])
        r[0] = "%s %d" % (rows[base][0], i - 309)
        rows[i] = r
    # Explosive elements and what a blast leaves of them (never explosive).
    rows[FUEL_DRUMS] = element("Fuel Drums", height=1, prot_a=(120, 100, 40, 0), prot_b=(60, 40, 20, 0),
                               sight=(120, 60, 0, 0), damage=1, foot=(20, 18, 16), mob=(0, 0, 40, 30, 30), c=6,
                               value_e=10, form=3, rubble=BURST_DRUMS, nxt=BURST_DRUMS, resist=0)
    rows[BURST_DRUMS] = element("Burst Fuel Drums", prot_a=(60, 40, 10, 0), foot=(14, 12, 10),
                                mob=(12, 10, 10, 8, 8), form=2, resist=3)
    rows[AMMO_DUMP] = element("Ammunition Dump", height=1, prot_a=(200, 160, 60, 0), prot_b=(120, 80, 30, 0),
                              sight=(200, 100, 0, 0), damage=1, foot=(20, 18, 16), mob=(0, 0, 40, 30, 30), c=8,
                              value_e=20, form=1, rubble=BLASTED_DUMP, resist=0)
    rows[BLASTED_DUMP] = element("Blasted Dump", prot_a=(200, 80, 0, 0), prot_b=(100, 40, 0, 0),
                                 foot=(14, 14, 14), mob=(30, 60, 30, 16, 16), form=2, resist=3, flags=(DIG,))
    # A minefield (a hazard element: a step may set it off) and what clearing or crushing leaves of it.
    rows[MINEFIELD] = element("Minefield", foot=(12, 10, 8), mob=(10, 8, 8, 6, 6), flags=(11,), crush=CLEARED_MINES)
    rows[CLEARED_MINES] = open_ground("Cleared Minefield")
    set_blast_values(rows)
    return rows


def set_blast_values(rows):
    """Hardness, blast resistance and screen by what the element is; rounds enter doors and windows."""
    by_name = {
        "Hedge": dict(hard=4), "Low Stone Wall": dict(hard=20, resist=3, screen=5),
        "Stone Wall": dict(hard=40, resist=4, screen=6, proof=1), "Wooden Fence": dict(hard=3),
        "Brush": dict(hard=2), "Wreck": dict(hard=40, resist=3, screen=5), "Rocks": dict(hard=50, resist=3),
        "Shell Crater": dict(resist=3), "Rubble": dict(hard=8, resist=3), "Foxhole": dict(resist=6),
        "Gun Pit": dict(resist=6), "Trench": dict(resist=8), "Wooden Bridge": dict(hard=20),
        "Stone Bridge": dict(hard=60, proof=1), "Bridge Deck": dict(hard=30),
    }
    parts = {"Wall": (30, 4, 6), "Upper Wall": (25, 4, 6), "Corner": (35, 4, 6), "Upper Corner": (30, 4, 6),
             "Roof": (10, 3, 0), "Door": (12, 4, 5), "Window": (15, 4, 5), "Interior": (20, 5, 6), "Attic": (12, 3, 0)}
    for r in rows:
        words = r[0].split(" ")
        base = " ".join(words[:-1]) if words[-1].isdigit() else r[0]
        if base in by_name:
            blast(r, **by_name[base])
        elif r[15] == 2:  # woods, by density: shells burst in the trees
            blast(r, hard=4 * max(1, r[2] // 60), resist=1)
        elif r[15] == 3:  # buildings, by their part (the longest name that fits)
            for part in sorted(parts, key=len, reverse=True):
                if base.endswith(" " + part):
                    blast(r, **dict(zip(("hard", "resist", "screen"), parts[part])))
                    if part in ("Door", "Window"):
                        r[FLAG9] = 1
                    break


ELEMENT_HEADER = [
    "elements.txt: terrain element types, one per line (row number = element type id).",
    "name  height  protA x4 (stance 0..3)  protB x4  sight x4 (height class 0..3)  lastProt  kind  damageClass",
    "footCost prone crouch stand  mobilityCost x5  C  D  flags 0..17 (0/1)  E  damageForm  floor  rubble  crush  next  tree",
    "hardness  blastResistance (0 explosive)  blastScreen  blastProof",
]


# --- Weapons --------------------------------------------------------------------
def weapon(name, cls, acc=0, icon=0, anim=0, fire_mode=0, mode_bits=1, times=(10, 30, 10, 0), load=1, burst=1,
           weight=0, per_round=0, recovery=2, increase=4, reliability=480, flags=(), kinds=None, value_i=0, sound=0,
           indicator=0):
    """kinds: {kind: dict(blast, radius, minr, cls, acc, limits(4), values(4), area(4))}"""
    kinds = kinds or {}
    blast, radius, minr, aclass, bacc = [], [], [], [], []
    limits = [[0] * 5 for _ in range(4)]
    values = [[0] * 5 for _ in range(4)]
    area = [[0] * 5 for _ in range(4)]
    for k in range(5):
        d = kinds.get(k)
        if d is None:
            blast.append(-1); radius.append(0); minr.append(0); aclass.append(-1); bacc.append(0)
            continue
        blast.append(d.get("blast", -1)); radius.append(d.get("radius", 0)); minr.append(d.get("minr", 0))
        aclass.append(d.get("cls", 0)); bacc.append(d["acc"])
        for b in range(4):
            limits[b][k] = d["limits"][b]
            values[b][k] = d["values"][b]
            area[b][k] = d.get("area", (0, 0, 0, 0))[b]
    bits = [1 if n in flags else 0 for n in range(7)]
    row = [name, acc, icon, anim, cls, fire_mode, mode_bits, *times, load, burst, weight, per_round, recovery,
           increase, reliability, *bits, *blast, *radius, *minr, *aclass, *bacc]
    for b in range(4):
        row += limits[b]
    row.append(value_i)
    for b in range(4):
        row += values[b]
    for b in range(4):
        row += area[b]
    row += [sound, indicator]
    return row


def small_arms(acc, limits, values):
    return {0: dict(acc=acc, limits=limits, values=values)}


# The blast value of an exploding kind is its impact class 0..5: the fire value a burst passes to the
# map's damage (fires start at class + 2) and the impact the battle view plays. Grenade 1, light
# mortar and rocket 2, medium mortar and gun 3, artillery and bombs 4, a secondary explosion 5;
# smoke 0; small arms and armour-piercing rounds none (-1).
def he(acc, limits, values, radius, area, blast, minr=0, cls=1):
    return dict(acc=acc, limits=limits, values=values, radius=radius, area=area, blast=blast, minr=minr, cls=cls)


def smoke(limits, radius=8, blast=0):
    """Smoke; blast -1 would place a cloud only, 0 or more bursts (a cloud at the centre, a little harm)."""
    return dict(acc=200, limits=limits, values=(1, 1, 1, 1), radius=radius, area=(2, 1, 1, 0), blast=blast, cls=1)


def ap(acc, limits, values):
    return dict(acc=acc, limits=limits, values=values, cls=0)


WEAPONS = [
    weapon("Melee", 0, acc=300, mode_bits=1, times=(10, 0, 5, 0), kinds=small_arms(300, (2, 2, 2, 2), (30, 30, 30, 30))),
    weapon("Grenade", 10, acc=200, icon=1, mode_bits=4, times=(15, 10, 10, 0), weight=1, per_round=1,
           kinds={1: he(220, (12, 20, 28, 36), (20, 16, 12, 8), 4, (24, 16, 8, 4), 1, minr=3),
                  3: smoke((12, 20, 28, 36), radius=6, blast=0)}),
    # Kind 1 destroys what it sets off (its value at range 0 above 1); kind 4 (a burning explosive's
    # blast) only feeds the fire at its centre.
    weapon("Secondary Explosion", 6, mode_bits=4, times=(10, 0, 0, 0),
           kinds={1: he(512, (4, 8, 12, 16), (80, 60, 40, 20), 8, (120, 80, 40, 20), 5),
                  4: dict(acc=0, limits=(0, 0, 0, 0), values=(0, 0, 0, 0), radius=0, blast=2, cls=-1)}),
    weapon("Mortar Support", 8, mode_bits=4, times=(10, 40, 20, 0), load=6, burst=1,
           kinds={1: he(180, (400, 800, 1200, 1600), (40, 40, 40, 40), 8, (100, 60, 30, 12), 3, minr=40),
                  3: smoke((400, 800, 1200, 1600), radius=10)}),
    weapon("Artillery Support", 9, mode_bits=4, times=(10, 60, 30, 0), load=4, burst=1,
           kinds={1: he(160, (800, 1600, 2400, 3200), (60, 60, 60, 60), 14, (180, 110, 50, 20), 4, minr=80),
                  3: smoke((800, 1600, 2400, 3200), radius=14)}),
    # 5.. infantry weapons of side 0
    weapon("M1 Garand", 2, acc=300, icon=2, anim=1, times=(8, 30, 10, 0), load=8, burst=1, weight=9,
           kinds=small_arms(300, (40, 100, 200, 320), (18, 16, 14, 10)), sound=10),
    weapon("M1 Carbine", 2, acc=260, icon=3, anim=1, times=(8, 30, 8, 0), load=15, burst=1, weight=5,
           kinds=small_arms(260, (30, 70, 140, 220), (14, 12, 10, 8)), sound=11),
    weapon("Thompson M1A1", 3, acc=220, icon=4, anim=2, times=(10, 30, 5, 0), load=30, burst=5, weight=10,
           flags=(0,), kinds=small_arms(220, (15, 40, 80, 120), (16, 12, 8, 4)), sound=12),
    weapon("BAR M1918A2", 13, acc=260, icon=5, anim=3, times=(10, 40, 8, 2), load=20, burst=4, weight=19,
           kinds=small_arms(260, (50, 120, 220, 350), (18, 16, 13, 10)), sound=13),
    weapon("M1919A4 Browning", 7, acc=260, icon=6, anim=3, times=(10, 60, 6, 8), load=50, burst=10, weight=31,
           flags=(2,), kinds=small_arms(260, (60, 150, 260, 400), (18, 16, 14, 11)), sound=14, indicator=2),
    weapon("M2 60mm Mortar", 8, acc=180, icon=7, anim=0, mode_bits=4, times=(10, 30, 20, 10), load=1, burst=1,
           weight=42, per_round=3, flags=(2,),
           kinds={1: he(180, (200, 450, 700, 900), (30, 30, 30, 30), 6, (70, 45, 20, 8), 2, minr=40),
                  3: smoke((200, 450, 700, 900), radius=8)}, sound=15),
    weapon("M1A1 Bazooka", 4, acc=220, icon=8, anim=1, mode_bits=2, times=(10, 50, 20, 0), load=1, burst=1,
           weight=13, per_round=7, kinds={0: ap(220, (20, 50, 90, 140), (100, 100, 95, 90)),
                                          1: he(200, (20, 50, 90, 140), (20, 20, 18, 16), 2, (40, 20, 0, 0), 2,
                                                cls=0)}, sound=16),
    weapon("M1911 Pistol", 11, acc=180, icon=9, anim=1, times=(6, 25, 5, 0), load=7, burst=1, weight=2,
           flags=(0,), kinds=small_arms(180, (6, 15, 25, 40), (12, 10, 6, 3)), sound=17),
    # 13.. infantry weapons of side 1
    weapon("Kar98k", 1, acc=320, icon=10, anim=1, times=(12, 40, 10, 0), load=5, burst=1, weight=8,
           kinds=small_arms(320, (45, 110, 220, 350), (18, 16, 14, 11)), sound=20),
    weapon("MP40", 3, acc=210, icon=11, anim=2, times=(10, 30, 5, 0), load=32, burst=5, weight=9,
           flags=(0,), kinds=small_arms(210, (15, 40, 75, 110), (15, 12, 8, 4)), sound=21),
    weapon("MG42", 7, acc=250, icon=12, anim=3, times=(10, 70, 5, 8), load=50, burst=10, weight=23,
           flags=(2,), kinds=small_arms(250, (60, 150, 270, 420), (19, 17, 14, 11)), sound=22, indicator=2),
    weapon("5cm leGrW 36", 8, acc=170, icon=13, anim=0, mode_bits=4, times=(10, 30, 20, 10), load=1, burst=1,
           weight=28, per_round=2, flags=(2,),
           kinds={1: he(170, (100, 200, 300, 420), (24, 24, 24, 24), 5, (55, 35, 15, 6), 2, minr=24),
                  3: smoke((100, 200, 300, 420), radius=6)}, sound=23),
    weapon("Panzerschreck", 4, acc=230, icon=14, anim=1, mode_bits=2, times=(10, 50, 20, 0), load=1, burst=1,
           weight=20, per_round=7, kinds={0: ap(230, (25, 60, 100, 150), (160, 160, 155, 150))}, sound=24),
    weapon("P38 Pistol", 11, acc=180, icon=15, anim=1, times=(6, 25, 5, 0), load=8, burst=1, weight=2,
           flags=(0,), kinds=small_arms(180, (6, 15, 25, 40), (12, 10, 6, 3)), sound=25),
    # 19.. vehicle and crew-served weapons. The guns fire at soldiers and at vehicles (effect flags
    # 0x01 | 0x02): without 0x02 a gun never takes a vehicle team as its target, so armour and the
    # anti-tank guns could not fight vehicles at all.
    weapon(".50 cal M2 HMG", 7, acc=270, icon=16, anim=3, times=(10, 80, 6, 10), load=105, burst=8, weight=38,
           flags=(2,), kinds={0: ap(270, (80, 200, 340, 500), (24, 22, 18, 14))}, sound=18, indicator=1),
    weapon("37mm M6", 9, mode_bits=3, acc=300, icon=17, times=(10, 35, 10, 0), load=1, burst=1, value_i=50,
           kinds={0: ap(300, (100, 250, 450, 700), (53, 46, 40, 32)),
                  1: he(260, (100, 250, 450, 700), (14, 14, 12, 10), 2, (30, 16, 0, 0), 3, cls=0)}, sound=30,
           indicator=1),
    weapon("75mm M3", 9, mode_bits=3, acc=290, icon=18, times=(10, 45, 12, 0), load=1, burst=1, value_i=80,
           kinds={0: ap(290, (120, 300, 550, 800), (76, 68, 60, 50)),
                  1: he(270, (120, 300, 550, 800), (24, 24, 22, 20), 5, (70, 45, 20, 8), 3, cls=0),
                  3: smoke((120, 300, 550, 800), radius=8, blast=0)}, flags=(3,), sound=31, indicator=1),
    weapon("76mm M1A1", 9, mode_bits=3, acc=300, icon=19, times=(10, 50, 12, 0), load=1, burst=1, value_i=90,
           kinds={0: ap(300, (140, 340, 600, 900), (109, 99, 89, 77)),
                  1: he(260, (140, 340, 600, 900), (20, 20, 18, 16), 4, (55, 35, 15, 6), 3, cls=0)}, sound=32,
           indicator=1),
    weapon("57mm M1 AT Gun", 9, mode_bits=3, acc=310, icon=20, times=(10, 40, 12, 30), load=1, burst=1, value_i=70,
           kinds={0: ap(310, (140, 340, 600, 900), (89, 81, 73, 62)),
                  1: he(260, (140, 340, 600, 900), (16, 16, 14, 12), 3, (40, 25, 10, 0), 3, cls=0)}, sound=33,
           indicator=1),
    weapon("MG34", 7, acc=250, icon=21, anim=3, times=(10, 70, 5, 8), load=50, burst=10, weight=24,
           flags=(2,), kinds=small_arms(250, (60, 150, 260, 400), (19, 17, 14, 11)), sound=26, indicator=2),
    weapon("7.5cm KwK 40 L/48", 9, mode_bits=3, acc=300, icon=22, times=(10, 50, 12, 0), load=1, burst=1, value_i=90,
           kinds={0: ap(300, (140, 340, 600, 900), (106, 96, 85, 74)),
                  1: he(270, (140, 340, 600, 900), (24, 24, 22, 20), 5, (70, 45, 20, 8), 3, cls=0),
                  3: smoke((140, 340, 600, 900), radius=8)}, sound=34, indicator=1),
    weapon("7.5cm KwK 42 L/70", 9, mode_bits=3, acc=310, icon=23, times=(10, 55, 12, 0), load=1, burst=1, value_i=110,
           kinds={0: ap(310, (160, 380, 680, 1000), (149, 138, 124, 111)),
                  1: he(260, (160, 380, 680, 1000), (20, 20, 18, 16), 4, (55, 35, 15, 6), 3, cls=0)}, sound=35,
           indicator=1),
    weapon("7.5cm PaK 40", 9, mode_bits=3, acc=310, icon=24, times=(10, 50, 12, 40), load=1, burst=1, value_i=90,
           kinds={0: ap(310, (150, 360, 650, 950), (106, 96, 85, 74)),
                  1: he(260, (150, 360, 650, 950), (24, 24, 22, 20), 5, (70, 45, 20, 8), 3, cls=0)}, sound=36,
           indicator=1),
    weapon("Aircraft Bombs", 9, acc=160, icon=25, mode_bits=4, times=(10, 100, 20, 0), load=2, burst=1,
           value_i=0, kinds={1: he(160, (400, 800, 1200, 1600), (90, 90, 90, 90), 16, (200, 140, 70, 30), 4,
                                   minr=0)}, sound=37),
    # A flame thrower whose flame blasts (flag 6 = 0x40 with kind 4): it sets the ground around the
    # point of impact on fire, outside its own cone of fire.
    weapon("M2-2 Flamethrower", 5, acc=200, icon=26, anim=1, mode_bits=1, times=(10, 60, 10, 0), load=10, burst=1,
           weight=30, per_round=2, flags=(6,),
           kinds={4: dict(acc=200, limits=(10, 20, 30, 40), values=(60, 50, 40, 30), radius=4, area=(60, 40, 20, 10),
                          blast=3, cls=0)}, sound=38),
]

WEAPON_HEADER = [
    "weapons.txt: weapon types (row number = weapon type id); rows 0..4 are the fixed special weapons.",
    "name accuracy icon anim class fireMode modeBits burstT reloadT aimT setUpT roundsPerLoad roundsPerBurst",
    "weight weightPerRound malfRecovery malfIncrease reliability flags0..6 | per kind 0..4: blastValue radius",
    "minRange ammoClass baseAccuracy | bandLimit[4][5] | valueI | bandValue[4][5] | areaEffect[4][5] | sound indicator",
]

# --- Vehicles --------------------------------------------------------------------
def mount(guns=(-1, -1, -1), ammo=None, gun_flags=(0, 0, 0), arcs=(0, 0, 0), armour=(0, 0, 0, 0, 0), top=0,
          crew_prot=(400, 400, 400, 400, 400), value_t=1, value_v=50, traverse=1, traverse_time=0):
    """The crew's values (docs/formats.md): traverse 2 a mount the crew lays (for mount 0 the hull itself),
    value_t 0 an open mount, traverse_time the tenths a turning action of 8 facing units takes (value S 2)."""
    ammo = ammo or {}
    rounds = []
    for g in range(3):
        per_kind = ammo.get(g, {})
        rounds += [per_kind.get(k, 0) for k in range(5)]
    arm = []
    for step in range(5):
        arm += [armour[step]] * 3
    return [*guns, *rounds, *gun_flags, *arcs, *arm, top, top, top, 0, traverse_time, 0, *crew_prot, value_t, 0,
            value_v, traverse]


# The hit rules' values (docs/formats.md): the toughness in mount 0's first
# value S, each mount's roof in its value U (1: closed, the mount has top
# armour), and above value Q's low byte 0x100 the halving flag (turreted
# tanks) and 0x200 "hits may immobilise it" (every vehicle that drives).
MOUNT_TOP, MOUNT_VALUE_S, MOUNT_VALUE_U = 39, 42, 51
TOUGHNESS = {1: 60, 4: 20, 5: 15, 6: 10}


def hit_values(cls, m0, m1, mounts, speed, value_q, toughness):
    m0, m1 = list(m0), list(m1)
    m0[MOUNT_VALUE_S] = TOUGHNESS.get(cls, 20) if toughness is None else toughness
    for m in (m0, m1):
        m[MOUNT_VALUE_U] = 1 if m[MOUNT_TOP] > 0 else 0
    if cls == 1 and mounts == 2 and m1[MOUNT_TOP] > 0:
        value_q |= 0x100
    if cls in (1, 5) and speed > 0:
        value_q |= 0x200
    return m0, m1, value_q


def vehicle(name, cls, nation, pictures, m0, m1, hit=(64, 64), mounts=2, speed=40, towing=30, mobility=3, value_m=10,
            size=3, value_n=20, crew=5, value_o=10, best=(1, 0), stab=0, value_p=0, value_q=0, value_r=None,
            passengers=0, toughness=None, top_speed=None):
    """speed: the mobility (also the speed gained per drive step); top_speed: the top speed (value L,
    column 4); value_r: the ground pressure 0..5 (the bogging divisor 6 - R). Every type gives both."""
    assert top_speed is not None and value_r is not None and 0 <= value_r <= 5, name
    m0, m1, value_q = hit_values(cls, m0, m1, mounts, speed, value_q, toughness)
    return [name, cls, nation, top_speed, *pictures, *m0, *m1, *hit, mounts, speed, towing, mobility, value_m, size,
            value_n, crew, value_o, best[0], best[1], stab, value_p, value_q, value_r, passengers]


NO_MOUNT = mount()
W = {row[0]: i for i, row in enumerate(WEAPONS)}

VEHICLES = [
    vehicle("M5A1 Stuart", 1, 0, ("m5a1", "m5a1_t", "m5a1_w"),
            mount((W["M1919A4 Browning"], -1, -1), {0: {0: 1500}}, arcs=(0x83, 0, 0), armour=(29, 25, 25, 25, 25), top=13,
                  traverse=2, traverse_time=14),
            mount((W["37mm M6"], W["M1919A4 Browning"], -1), {0: {0: 80, 1: 40}, 1: {0: 3000}}, arcs=(0x01, 0x01, 0),
                  armour=(51, 32, 32, 32, 32), top=13, traverse=2, traverse_time=12),
            speed=58, towing=26, mobility=4, value_n=15, crew=4, stab=1, passengers=4, top_speed=360, value_r=2),
    vehicle("Sherman 75", 1, 0, ("m4a1", "m4a1_t", "m4a1_w"),
            mount((W["M1919A4 Browning"], -1, -1), {0: {0: 2000}}, arcs=(0x83, 0, 0), armour=(51, 45, 38, 38, 38), top=19,
                  traverse=2, traverse_time=16),
            mount((W["75mm M3"], W["M1919A4 Browning"], -1), {0: {0: 40, 1: 47, 3: 3}, 1: {0: 3000}},
                  arcs=(0x01, 0x01, 0), armour=(76, 63, 51, 51, 51), top=25, traverse=2, traverse_time=10),
            speed=38, towing=36, mobility=4, value_n=25, crew=5, stab=1, passengers=4, top_speed=240, value_r=3),
    vehicle("Sherman 76", 1, 0, ("m4a376", "m4a376_t", "m4a376_w"),
            mount((W["M1919A4 Browning"], -1, -1), {0: {0: 2000}}, arcs=(0x83, 0, 0), armour=(63, 55, 38, 38, 38), top=19,
                  traverse=2, traverse_time=16),
            mount((W["76mm M1A1"], W["M1919A4 Browning"], -1), {0: {0: 50, 1: 21}, 1: {0: 3000}},
                  arcs=(0x01, 0x01, 0), armour=(89, 70, 63, 63, 63), top=25, traverse=2, traverse_time=12),
            speed=40, towing=38, mobility=4, value_n=25, crew=5, stab=1, passengers=4, top_speed=250, value_r=3),
    vehicle("M3 Half-track", 1, 0, ("m3ht", "m3ht_t", "m3ht_w"),
            mount((W[".50 cal M2 HMG"], -1, -1), {0: {0: 700}}, gun_flags=(1, 0, 0), arcs=(0xFF, 0, 0),
                  armour=(13, 8, 6, 6, 6), top=0, crew_prot=(300, 200, 150, 150, 150), value_t=0, traverse=2,
                  traverse_time=14),
            NO_MOUNT, hit=(128, 0), mounts=1, speed=45, towing=32, mobility=2, value_n=15, crew=2, best=(0, 0),
            passengers=10, toughness=30, top_speed=300, value_r=2),
    vehicle("57mm AT Gun", 4, 0, ("57mmat", "57mmat_t", "57mmat_w"),
            mount((W["57mm M1 AT Gun"], -1, -1), {0: {0: 40, 1: 20}}, gun_flags=(1, 0, 0), arcs=(0x83, 0, 0),
                  armour=(6, 6, 0, 0, 0), top=0, crew_prot=(300, 200, 60, 30, 30), value_v=10, traverse=2,
                  value_t=0, traverse_time=30),
            NO_MOUNT, hit=(128, 0), mounts=1, speed=4, towing=10, mobility=0, value_m=8, size=2, value_n=5, crew=5,
            best=(0, 0), top_speed=12, value_r=1),
    # Aircraft: the strafing guns in mount 0 (its places in turn), the bomb in mount 1's first place.
    vehicle("P-47 Thunderbolt", 6, 0, ("p47", "p47_t", "p47_w"),
            mount((W[".50 cal M2 HMG"], -1, -1), {0: {0: 3400}}, arcs=(0x01, 0, 0), armour=(10, 10, 10, 10, 10),
                  top=10),
            mount((W["Aircraft Bombs"], -1, -1), {0: {1: 2}}, arcs=(0x01, 0, 0), armour=(10, 10, 10, 10, 10), top=10),
            hit=(128, 0), mounts=2, speed=400, towing=40, mobility=1, size=4, value_n=0, crew=1,
            best=(0, 0), top_speed=2400, value_r=0),
    vehicle("PzKpfw IV H", 1, 1, ("pz4h", "pz4h_t", "pz4h_w"),
            mount((W["MG34"], -1, -1), {0: {0: 1500}}, arcs=(0x83, 0, 0), armour=(80, 60, 30, 30, 20), top=12,
                  traverse=2, traverse_time=16),
            mount((W["7.5cm KwK 40 L/48"], W["MG34"], -1), {0: {0: 40, 1: 40, 3: 7}, 1: {0: 1650}},
                  arcs=(0x01, 0x01, 0), armour=(50, 40, 30, 30, 30), top=16, traverse=2, traverse_time=16),
            speed=38, towing=34, mobility=4, value_n=25, crew=5, passengers=4, top_speed=240, value_r=3),
    vehicle("Panther Ausf G", 1, 1, ("pantherg", "pantherg_t", "pantherg_w"),
            mount((W["MG34"], -1, -1), {0: {0: 2500}}, arcs=(0x83, 0, 0), armour=(80, 60, 50, 50, 40), top=16,
                  traverse=2, traverse_time=18),
            mount((W["7.5cm KwK 42 L/70"], W["MG34"], -1), {0: {0: 41, 1: 41}, 1: {0: 2500}},
                  arcs=(0x01, 0x01, 0), armour=(110, 70, 45, 45, 45), top=16, traverse=2, traverse_time=18),
            speed=46, towing=44, mobility=4, value_m=8, size=4, value_n=35, crew=5, passengers=4, top_speed=280,
            value_r=4),
    vehicle("StuG III Ausf G", 1, 1, ("stug3g", "stug3g_t", "stug3g_w"),
            mount((W["7.5cm KwK 40 L/48"], W["MG34"], -1), {0: {0: 30, 1: 24}, 1: {0: 600}},
                  gun_flags=(0, 1, 0), arcs=(0, 0xFF, 0), armour=(80, 60, 30, 30, 30), top=10,
                  traverse=2, traverse_time=16),
            NO_MOUNT, hit=(128, 0), mounts=1, speed=40, towing=24, mobility=4, value_n=20, crew=4, best=(0, 0),
            passengers=4, top_speed=240, value_r=3),
    vehicle("SdKfz 251", 1, 1, ("sdkfz251", "sdkfz251_t", "sdkfz251_w"),
            mount((W["MG42"], -1, -1), {0: {0: 2010}}, gun_flags=(1, 0, 0), arcs=(0x83, 0, 0),
                  armour=(14, 10, 8, 8, 8), top=0, crew_prot=(300, 200, 150, 150, 150), value_t=0, traverse=2,
                  traverse_time=14),
            NO_MOUNT, hit=(128, 0), mounts=1, speed=52, towing=32, mobility=2, value_n=15, crew=2, best=(0, 0),
            passengers=10, toughness=30, top_speed=300, value_r=2),
    vehicle("7.5cm PaK 40", 4, 1, ("pak40", "pak40_t", "pak40_w"),
            mount((W["7.5cm PaK 40"], -1, -1), {0: {0: 40, 1: 20}}, gun_flags=(1, 0, 0), arcs=(0x83, 0, 0),
                  armour=(8, 8, 0, 0, 0), top=0, crew_prot=(320, 220, 60, 30, 30), value_v=12, traverse=2,
                  value_t=0, traverse_time=32),
            NO_MOUNT, hit=(128, 0), mounts=1, speed=3, towing=14, mobility=0, value_m=8, size=2, value_n=5, crew=5,
            best=(0, 0), top_speed=9, value_r=1),
    vehicle("Ju 87 Stuka", 6, 1, ("ju87", "ju87_t", "ju87_w"),
            mount((W["MG34"], -1, -1), {0: {0: 1000}}, arcs=(0x01, 0, 0), armour=(8, 8, 8, 8, 8), top=8),
            mount((W["Aircraft Bombs"], -1, -1), {0: {1: 2}}, arcs=(0x01, 0, 0), armour=(8, 8, 8, 8, 8), top=8),
            hit=(128, 0), mounts=2, speed=300, towing=40, mobility=1, size=4, value_n=0, crew=2,
            best=(0, 0), top_speed=1800, value_r=0),
    # An armoured car whose crew rides inside (team class 33), a self-propelled gun whose second mount is fixed
    # to the hull (traverse 1) and two lorries without guns (no main gun: bestMount and bestGun -1).
    vehicle("M8 Greyhound", 1, 0, ("m8", "m8_t", "m8_w"),
            mount((W["M1919A4 Browning"], -1, -1), {0: {0: 1500}}, arcs=(0x83, 0, 0), armour=(19, 10, 10, 10, 10), top=6,
                  traverse=2, traverse_time=12),
            mount((W["37mm M6"], W["M1919A4 Browning"], -1), {0: {0: 48, 1: 32}, 1: {0: 1500}}, arcs=(0x01, 0x01, 0),
                  armour=(25, 19, 19, 19, 19), top=6, traverse=2, traverse_time=12),
            speed=56, towing=24, mobility=1, size=2, value_n=15, crew=4, toughness=35, top_speed=400, value_r=4),
    vehicle("CCKW Truck", 5, 0, ("cckw", "cckw_t", "cckw_w"), NO_MOUNT, NO_MOUNT, hit=(128, 0), mounts=1,
            speed=45, towing=40, mobility=1, value_n=5, crew=2, best=(-1, -1), passengers=12, top_speed=360, value_r=4),
    vehicle("SdKfz 251/9", 1, 1, ("sdkfz2519", "sdkfz2519_t", "sdkfz2519_w"),
            mount((W["MG42"], -1, -1), {0: {0: 2010}}, gun_flags=(1, 0, 0), arcs=(0x83, 0, 0),
                  armour=(14, 10, 8, 8, 8), top=0, crew_prot=(300, 200, 150, 150, 150), value_t=0, traverse=2,
                  traverse_time=14),
            mount((W["7.5cm KwK 40 L/48"], -1, -1), {0: {0: 32, 1: 20}}, arcs=(0x83, 0, 0), armour=(14, 10, 8, 8, 8),
                  top=0, crew_prot=(300, 200, 150, 150, 150), value_t=0, traverse=1),
            speed=50, towing=30, mobility=2, value_n=18, crew=3, toughness=30, top_speed=290, value_r=2),
    vehicle("Opel Blitz", 5, 1, ("blitz", "blitz_t", "blitz_w"), NO_MOUNT, NO_MOUNT, hit=(128, 0), mounts=1,
            speed=42, towing=36, mobility=1, value_n=5, crew=2, best=(-1, -1), passengers=12, top_speed=340, value_r=4),
]

VEHICLE_HEADER = [
    "vehicles.txt: vehicle types (row number = vehicle type id).",
    "name class nation valueL picture1 picture2 picture3 | mount 0 (hull) | mount 1 (turret) |",
    "mount: guns x3, ammo [gun][kind] x15, gunFlags x3, arcMasks x3, armour [step 0..4][kind 0..2] x15, top x3,",
    "       valuesS x3, crewProtection x5, valueT, valueU, valueV, traverseMode",
    "hitShare x2 mounts speed towing mobility valueM size valueN crew valueO bestMount bestGun stabiliser valueP valueQ",
    "valueR passengers",
]

# --- Soldier types ---------------------------------------------------------------
def soldier(sid, name, weapons, ammo, a=40, b=20, fa=24, fb=16, load=20):
    """weapons: slots 0..2; slot 3 is the grenade, slot 4 hand-to-hand. ammo: {slot: {kind: n}}"""
    slots = list(weapons) + [-1] * (3 - len(weapons)) + [1, 0]
    rounds = []
    for s in range(5):
        rounds += [ammo.get(s, {}).get(k, 0) for k in range(5)]
    return [sid, name, a, b, fa, fb, load, *slots, *rounds]


def soldiers():
    rows = [
        ("Rifleman", [W["M1 Garand"]], {0: {0: 88}, 3: {1: 2}}),
        ("Squad Leader", [W["Thompson M1A1"]], {0: {0: 150}, 3: {1: 2, 3: 1}}),
        ("BAR Gunner", [W["BAR M1918A2"]], {0: {0: 240}, 3: {1: 1}}),
        ("MG Gunner", [W["M1919A4 Browning"], W["M1911 Pistol"]], {0: {0: 300}, 1: {0: 21}}),
        ("Mortarman", [W["M2 60mm Mortar"], W["M1 Carbine"]], {0: {1: 18, 3: 4}, 1: {0: 45}}),
        ("Bazooka Gunner", [W["M1A1 Bazooka"], W["M1 Carbine"]], {0: {0: 6, 1: 2}, 1: {0: 45}}),
        ("Tank Crewman", [W["M1911 Pistol"]], {0: {0: 21}}),
        ("Officer", [W["M1 Carbine"], W["M1911 Pistol"]], {0: {0: 75}, 1: {0: 21}, 3: {3: 1}}),
        ("Gun Crew", [W["M1 Carbine"]], {0: {0: 45}}),
        ("Schuetze", [W["Kar98k"]], {0: {0: 60}, 3: {1: 2}}),
        ("Gruppenfuehrer", [W["MP40"]], {0: {0: 192}, 3: {1: 2, 3: 1}}),
        ("MG Schuetze", [W["MG42"], W["P38 Pistol"]], {0: {0: 300}, 1: {0: 16}}),
        ("Granatwerfer Schuetze", [W["5cm leGrW 36"], W["P38 Pistol"]], {0: {1: 24, 3: 4}, 1: {0: 16}}),
        ("Panzerschreck Schuetze", [W["Panzerschreck"], W["P38 Pistol"]], {0: {0: 5}, 1: {0: 16}}),
        ("Panzer Crewman", [W["P38 Pistol"]], {0: {0: 16}}),
        ("Offizier", [W["MP40"], W["P38 Pistol"]], {0: {0: 128}, 1: {0: 16}, 3: {3: 1}}),
        ("Geschuetzbedienung", [W["Kar98k"]], {0: {0: 30}}),
        # A machine gun's assistants carry nothing in slot 0: only such a soldier serves the gunner.
        ("MG Assistant", [-1, W["M1911 Pistol"]], {1: {0: 21}, 3: {1: 2}}),
        ("MG Helfer", [-1, W["P38 Pistol"]], {1: {0: 16}, 3: {1: 2}}),
        # The engineers' flame-thrower man: ten bursts of flame and a pistol.
        ("Flamethrower Operator", [W["M2-2 Flamethrower"], W["M1911 Pistol"]], {0: {4: 10}, 1: {0: 21}}),
    ]
    return [soldier(i, name, w, ammo) for i, (name, w, ammo) in enumerate(rows)]


SOLDIER_HEADER = [
    "soldiers.txt: soldier types (row number = soldier type id).",
    "id name baseA baseB factorA factorB baseLoad weapons[slot 0..4] ammo[slot 0..4][kind 0..4]",
]
S = {r[1]: r[0] for r in soldiers()}
V = {r[0]: i for i, r in enumerate(VEHICLES)}


# --- Team types ------------------------------------------------------------------
# How much a team of the type threatens a vehicle (column 44; a vehicle team tracks the greatest).
THREAT_WEIGHT = {
    "Rifle Squad": 8, "MG Team": 12, "Mortar Team": 10, "Bazooka Team": 30, "Platoon HQ": 4, "57mm AT Gun": 40,
    "Stuart": 30, "Sherman": 45, "Half-track": 12, "Greyhound": 20, "Truck": 2,
    "Gruppe": 8, "MG-Trupp": 12, "Granatwerfer": 10, "Panzerschreck": 35, "Zugtrupp": 4, "PaK 40": 45,
    "PzKpfw IV": 45, "Panther": 60, "StuG III": 45, "SdKfz 251": 12, "SdKfz 251/9": 30, "Opel Blitz": 2,
    "Engineers": 8, "Pioniere": 8, "Rifle Section": 8,
}


# Concealment (columns 45 and 46): the cover a team finds on concealing ground
# (element flag 9) against enemies that have sighted it. Foot teams know how
# to hide there, small teams best; guns a little; vehicles not at all (flag 0,
# which the alert rules count as -3).
def concealment(cls, members):
    if cls in (0, 40):
        return 2, 1
    if cls in (3, 5, 6, 11):
        return 3 if len(members) <= 4 else 2, 1
    if 13 <= cls <= 21:
        return 1, 1
    return 0, 0


def team(short, second, long_name, nation, cls, members, variants=(), weights=(0, 0, 0, 0), morale=3, experience=3,
         style=0, icon=0, building=0, command=1, vehicle_flag=0, value_w=0, clearing=0, threat=None, fixed_gun=0):
    """members: list of (soldier type, role), at most 10 slots."""
    types = [m[0] for m in members] + [-1] * (10 - len(members))
    roles = [m[1] for m in members] + [-1] * (10 - len(members))
    var = list(variants) + [-1] * (4 - len(variants))
    threat = THREAT_WEIGHT.get(short, 10) if threat is None else threat
    hide, hides = concealment(cls, members)
    return [short, second, long_name, value_w, nation, cls, morale, experience, style, icon, building, command,
            *types, *roles, len(members), *var, *weights, vehicle_flag, clearing, threat, hide, hides, fixed_gun]


def crew(kind, n):
    return [(S[kind], 1)] + [(S[kind], 2)] + [(S[kind], 0)] * (n - 2)


# A vehicle team's command class (command=) gives the path search's cost column (classes 8 and 9 search
# columns 1 and 2, the armour classes 11..13 column 4, 15 column 0); it matches the mobility column its
# vehicles drive on: 1 wheeled, 2 half-tracks, 4 every tank and the assault gun, 0 towed guns. The tanks
# must sit on the armour classes: the battle AI's rules for armour (whom the anti-tank weapons go for,
# what the tanks fire at, support-call targets, reactions, stance and sector scores, heavy exposure) read
# classes 11..13 and 19 and nothing else. The AI treats 11, 12 and 13 alike; the kit uses them as light
# (Stuart), medium (Shermans, PzKpfw IV, StuG III) and heavy (Panther). Class 19 is a support class
# (its plans go to help shaken friendly teams), which no kit vehicle is.
ALLIED_TEAMS = [
    team("Rifle Squad", "Rifles", "US Infantry Rifle Squad", 0, 0,
         [(S["Squad Leader"], 1), (S["Rifleman"], 3), (S["BAR Gunner"], 2)] + [(S["Rifleman"], 0)] * 7, icon=1),
    # Machine-gun teams (class 11): the gun's two crewmen first, the gunner and his assistant.
    team("MG Team", "MG", "US Light Machine Gun Team", 0, 11,
         [(S["MG Gunner"], 2), (S["MG Assistant"], 2), (S["Squad Leader"], 1), (S["Rifleman"], 0)], icon=2),
    team("Mortar Team", "Mortar", "US 60mm Mortar Team", 0, 5,
         [(S["Mortarman"], 1), (S["Mortarman"], 2), (S["Rifleman"], 0)], icon=3, command=11),
    team("Bazooka Team", "Bazooka", "US Bazooka Team", 0, 6, [(S["Bazooka Gunner"], 2), (S["Rifleman"], 3)], icon=4),
    team("Platoon HQ", "HQ", "US Rifle Platoon Headquarters", 0, 40,
         [(S["Officer"], 4), (S["Squad Leader"], 1), (S["Rifleman"], 0)], icon=5, building=1),
    team("57mm AT Gun", "AT Gun", "US 57mm Anti-Tank Gun Section", 0, 14, crew("Gun Crew", 5),
         variants=[V["57mm AT Gun"]], weights=(128, 0, 0, 0), icon=6, command=15, vehicle_flag=1),
    team("Stuart", "Light Tank", "US M5A1 Light Tank", 0, 24, crew("Tank Crewman", 4), variants=[V["M5A1 Stuart"]],
         weights=(128, 0, 0, 0), icon=7, command=11, vehicle_flag=1),
    team("Sherman", "Medium Tank", "US M4 Medium Tank", 0, 24, crew("Tank Crewman", 5),
         variants=[V["Sherman 75"], V["Sherman 76"]], weights=(96, 32, 0, 0), icon=8, command=12,
         vehicle_flag=1),
    team("Half-track", "Carrier", "US M3 Half-track", 0, 23, crew("Tank Crewman", 2), variants=[V["M3 Half-track"]],
         weights=(128, 0, 0, 0), icon=9, command=9, vehicle_flag=1, value_w=16),
    team("Greyhound", "Armoured Car", "US M8 Armoured Car", 0, 33, crew("Tank Crewman", 4),
         variants=[V["M8 Greyhound"]], weights=(128, 0, 0, 0), icon=10, command=8, vehicle_flag=1),
    team("Truck", "Transport", "US 2.5 Ton Truck", 0, 22, crew("Tank Crewman", 2), variants=[V["CCKW Truck"]],
         weights=(128, 0, 0, 0), icon=11, command=8, vehicle_flag=1),
    # Engineers clear hazard elements (the clearing flag): prone, they clear what they crawl onto. Their
    # third man carries the flame thrower (the squad's gunner).
    team("Engineers", "Engineers", "US Combat Engineer Squad", 0, 0,
         [(S["Squad Leader"], 1), (S["Rifleman"], 3), (S["Flamethrower Operator"], 2)] + [(S["Rifleman"], 0)] * 3,
         icon=12, clearing=1),
    # A six-man rifle squad (the soldier AI's bounding demo): leader, loader, BAR gunner and three riflemen.
    team("Rifle Section", "Rifles", "US Rifle Squad of Six", 0, 0,
         [(S["Squad Leader"], 1), (S["Rifleman"], 3), (S["BAR Gunner"], 2)] + [(S["Rifleman"], 0)] * 3, icon=1),
]

AXIS_TEAMS = [
    team("Gruppe", "Schuetzen", "German Rifle Squad", 1, 0,
         [(S["Gruppenfuehrer"], 1), (S["Schuetze"], 3), (S["MG Schuetze"], 2)] + [(S["Schuetze"], 0)] * 6, icon=21),
    team("MG-Trupp", "MG", "German Machine Gun Team", 1, 11,
         [(S["MG Schuetze"], 2), (S["MG Helfer"], 2), (S["Gruppenfuehrer"], 1), (S["Schuetze"], 0)], icon=22),
    team("Granatwerfer", "Mortar", "German 5cm Mortar Team", 1, 5,
         [(S["Granatwerfer Schuetze"], 1), (S["Granatwerfer Schuetze"], 2), (S["Schuetze"], 0)], icon=23,
         command=11),
    team("Panzerschreck", "AT Rocket", "German Panzerschreck Team", 1, 6,
         [(S["Panzerschreck Schuetze"], 2), (S["Schuetze"], 3)], icon=24),
    team("Zugtrupp", "HQ", "German Platoon Headquarters", 1, 40,
         [(S["Offizier"], 4), (S["Gruppenfuehrer"], 1), (S["Schuetze"], 0)], icon=25, building=1),
    team("PaK 40", "AT Gun", "German 7.5cm Anti-Tank Gun Section", 1, 14, crew("Geschuetzbedienung", 5),
         variants=[V["7.5cm PaK 40"]], weights=(128, 0, 0, 0), icon=26, command=15, vehicle_flag=1),
    team("PzKpfw IV", "Medium Tank", "German PzKpfw IV Medium Tank", 1, 24, crew("Panzer Crewman", 5),
         variants=[V["PzKpfw IV H"]], weights=(128, 0, 0, 0), icon=27, command=12, vehicle_flag=1),
    team("Panther", "Heavy Tank", "German Panther Tank", 1, 24, crew("Panzer Crewman", 5),
         variants=[V["Panther Ausf G"]], weights=(128, 0, 0, 0), icon=28, command=13, vehicle_flag=1),
    # The StuG's gun sits in the hull (the fixed-gun flag): the only such armour in the kit.
    team("StuG III", "Assault Gun", "German StuG III Assault Gun", 1, 24, crew("Panzer Crewman", 4),
         variants=[V["StuG III Ausf G"]], weights=(128, 0, 0, 0), icon=29, command=12, vehicle_flag=1,
         fixed_gun=1),
    team("SdKfz 251", "Carrier", "German SdKfz 251 Half-track", 1, 23, crew("Panzer Crewman", 2),
         variants=[V["SdKfz 251"]], weights=(128, 0, 0, 0), icon=30, command=9, vehicle_flag=1,
         value_w=16),
    team("SdKfz 251/9", "Support Gun", "German SdKfz 251/9 Half-track", 1, 34, crew("Panzer Crewman", 3),
         variants=[V["SdKfz 251/9"]], weights=(128, 0, 0, 0), icon=31, command=9, vehicle_flag=1, value_w=16),
    team("Opel Blitz", "Transport", "German Opel Blitz Truck", 1, 22, crew("Panzer Crewman", 2),
         variants=[V["Opel Blitz"]], weights=(128, 0, 0, 0), icon=32, command=8, vehicle_flag=1),
    team("Pioniere", "Pioniere", "German Pioneer Squad", 1, 0,
         [(S["Gruppenfuehrer"], 1), (S["Schuetze"], 3)] + [(S["Schuetze"], 0)] * 4, icon=33, clearing=1),
]

TEAM_HEADER = [
    "%s: team types of side %d (row number = team type id within the side).",
    "shortName secondName longName valueW nation teamClass moraleLevel experienceLevel style icon buildingFlag",
    "commandClass memberSoldierType[10] memberRole[10] memberCount vehicleVariant[4] variantWeight[4] vehicleFlag",
    "clearingFlag threatWeight concealment concealmentFlag fixedGunFlag",
]


def main():
    os.makedirs(OUT, exist_ok=True)
    write_table("elements.txt", ELEMENT_HEADER, elements())
    write_table("weapons.txt", WEAPON_HEADER, WEAPONS)
    write_table("vehicles.txt", VEHICLE_HEADER, VEHICLES)
    write_table("soldiers.txt", SOLDIER_HEADER, soldiers())
    write_table("alsteams.txt", [TEAM_HEADER[0] % ("alsteams.txt", 0)] + TEAM_HEADER[1:], ALLIED_TEAMS)
    write_table("axsteams.txt", [TEAM_HEADER[0] % ("axsteams.txt", 1)] + TEAM_HEADER[1:], AXIS_TEAMS)
    # Column counts are fixed by the file formats.
    for name, rows, n in [("elements", elements(), 56), ("weapons", WEAPONS, 113), ("vehicles", VEHICLES, 133),
                          ("soldiers", soldiers(), 37), ("alsteams", ALLIED_TEAMS, 47), ("axsteams", AXIS_TEAMS, 47)]:
        for i, r in enumerate(rows):
            if len(r) != n:
                sys.exit("%s row %d has %d columns, not %d" % (name, i, len(r), n))


if __name__ == "__main__":
    main()
