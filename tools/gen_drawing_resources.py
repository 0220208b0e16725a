#!/usr/bin/env python3
"""Writes data/strings/12-drawing.json: the drawing layer's texts, the 'clut'
colour table resource 1000 (256 entries), cursors 128..163 and icon 336.

The colour table is a muted wartime palette: 0 white, 255 black, ramps of
olive, field grey, khaki, earth, brick, sky and foliage in between, and the
interface greys and signal colours the program fixes itself at the top.
Cursors are 32 x 32 pictures drawn from a few shapes ('#' black, 'o' white,
'r' red, '.' transparent). Run it again after changing it; the output is
checked in."""
import json, math, os

def ramp(c0, c1, n):
    return [tuple(round(c0[k] + (c1[k] - c0[k]) * i / (n - 1)) for k in range(3)) for i in range(n)]

def palette():
    p = [(255, 255, 255)]
    ramps = [
        ((250, 246, 232), (120, 112, 92), 16),   # parchment to dust
        ((212, 200, 150), (70, 62, 34), 16),     # khaki
        ((170, 180, 110), (40, 52, 20), 16),     # olive drab
        ((150, 160, 150), (40, 46, 44), 16),     # field grey
        ((200, 150, 100), (60, 36, 20), 16),     # earth
        ((210, 110, 80), (70, 20, 14), 16),      # brick and rust
        ((190, 215, 235), (40, 70, 110), 16),    # sky and steel blue
        ((140, 190, 90), (20, 60, 16), 16),      # foliage
        ((235, 225, 170), (120, 100, 40), 16),   # straw and wheat
        ((200, 200, 205), (20, 20, 24), 32),     # neutral greys
        ((255, 220, 120), (140, 60, 0), 16),     # fire and brass
        ((180, 60, 60), (60, 10, 10), 16),       # signal red
        ((120, 140, 200), (20, 30, 80), 16),     # allied blue
        ((160, 150, 120), (50, 45, 35), 16),     # concrete and stone
        ((230, 230, 230), (90, 90, 90), 14),     # interface greys
    ]
    for a, b, n in ramps:
        p += ramp(a, b, n)
    p = p[:255]
    while len(p) < 255:
        p.append((128, 128, 128))
    p.append((0, 0, 0))
    # The entries the debriefing's bars are drawn in: 92 the Allied side's
    # share (blue, as the Allies are everywhere) and a strength of 70 % or
    # more; 28 the Axis side's share (red) and a strength below 30 %; 44 below
    # 50 % (orange) and 60 below 70 % (olive) between them; the figures drawn
    # over them in light grey stay readable on each.
    p[92] = (60, 90, 170)
    p[28] = (170, 60, 50)
    p[44] = (190, 110, 20)
    p[60] = (130, 130, 40)
    return ["%02X%02X%02X" % c for c in p]

def blank():
    return [['.'] * 32 for _ in range(32)]

def arrow(g, ox=0, oy=0, scale=1.0):
    for y in range(20):
        for x in range(y // 1 + 1):
            if x <= y * 0.7 and y < 17:
                g[oy + y][ox + x] = 'o'
    for y in range(17):
        g[oy + y][ox] = '#'
        xe = int(y * 0.7)
        g[oy + y][ox + xe] = '#'
    for x in range(int(16 * 0.7) + 1):
        g[oy + 16][ox + x] = '#'
    return g

def cross(g, cx=15, cy=15, r=10, c='#'):
    for d in range(-r, r + 1):
        g[cy][cx + d] = c
        g[cy + d][cx] = c
    for d in (-1, 1):
        for e in range(-r, r + 1):
            if g[cy + d][cx + e] == '.':
                g[cy + d][cx + e] = 'o'
            if g[cy + e][cx + d] == '.':
                g[cy + e][cx + d] = 'o'
    return g

def ring(g, cx=15, cy=15, r=9, c='#'):
    for a in range(360):
        x = int(round(cx + r * math.cos(math.radians(a))))
        y = int(round(cy + r * math.sin(math.radians(a))))
        g[y][x] = c
    return g

def direction(g, k):
    # An arrow pointing in one of 8 directions from the centre.
    ang = math.radians(k * 45 - 90)
    for t in range(0, 13):
        x = int(round(15 + t * math.cos(ang)))
        y = int(round(15 + t * math.sin(ang)))
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if g[y + dy][x + dx] == '.':
                    g[y + dy][x + dx] = 'o'
        g[y][x] = '#'
    for s in (-1, 1):
        a2 = ang + math.pi + s * 0.5
        for t in range(0, 6):
            x = int(round(15 + 12 * math.cos(ang) + t * math.cos(a2)))
            y = int(round(15 + 12 * math.sin(ang) + t * math.sin(a2)))
            g[y][x] = '#'
    return g

def cursors():
    out = {}
    for i, cid in enumerate(range(128, 164)):
        g = blank()
        hot = (0, 0)
        kind = i % 6
        if kind == 0:
            arrow(g)
        elif kind == 1:
            cross(g); hot = (15, 15)
        elif kind == 2:
            ring(g); cross(g, r=4, c='r'); hot = (15, 15)
        elif kind == 3:
            direction(g, i % 8); hot = (15, 15)
        elif kind == 4:
            arrow(g); ring(g, 22, 22, 6, 'r')
        else:
            ring(g, r=12); ring(g, r=6, c='r'); hot = (15, 15)
        out[str(cid)] = {"hotX": hot[0], "hotY": hot[1], "rows": [''.join(r) for r in g]}
    return out

def icon():
    g = blank()
    for y in range(4, 28):
        for x in range(4, 28):
            g[y][x] = 'o' if (x + y) % 2 else '#'
    ring(g, r=10, c='r')
    return {"hotX": 0, "hotY": 0, "rows": [''.join(r) for r in g]}

strings = {
    "2062": "An archive of the battle graphics could not be opened.",
    "21000": "3;Liberation Sans",
    "21001": "4;Liberation Sans",
    "21002": "5;Liberation Sans",
    "21003": "6;Liberation Sans",
    "21004": "7;Liberation Sans",
    "30012": "A picture the game needs is missing from the picture archive (%s).",
    "30224": "Liberation Sans",
    "30225": "The font %s is not installed. The game will use another font.",
    "30226": "No font the game can use is installed. The game will close.",
    "30241": "A picture could not be loaded from the picture archive.",
    "30248": "A rectangle was framed without a drawing context.",
    "30284": "A line was drawn without a drawing context.",
    "30288": "A pen could not be made.",
    "30289": "A brush could not be made.",
    "30397": "Liberation Mono",
    "30398": "Liberation Mono",
    "30400": "Liberation Sans",
    "30410": "No display mode of at least 1024 x 768 is available. The game will close.",
    "30934": "The file %s could not be opened.",
    "30935": "File error",
}
style_names = ["Title", "Heading", "Body", "Small", "Flag", "Button", "ButtonDown", "List", "ListSelected",
               "Tooltip", "Status", "Banner", "Chat", "ChatName", "Caption", "Label", "Value", "Note",
               "Menu", "MenuHot", "Big", "Huge", "Tiny", "Score", "Clock", "Dialog", "DialogBold"]
style_rows = [(1001, 1, 24), (1001, 1, 18), (2, 0, 12), (2, 0, 10), (2, 0, 8), (1001, 1, 14), (1001, 1, 14),
              (2, 0, 12), (1001, 1, 12), (2, 0, 10), (2, 0, 12), (1001, 1, 16), (2, 0, 11), (1001, 1, 11),
              (1001, 1, 13), (2, 0, 11), (1001, 1, 11), (2, 2, 10), (1001, 1, 15), (1001, 5, 15), (1001, 1, 28),
              (1001, 1, 33), (2, 0, 6), (1001, 1, 20), (1001, 1, 14), (2, 0, 12), (1001, 1, 12)]
for i, (name, row) in enumerate(zip(style_names, style_rows)):
    strings[str(21011 + i)] = "%s;%d;%d;%d" % (name, *row)

doc = {"strings": strings, "clut": {"1000": palette()}, "cursors": cursors(), "icons": {"336": icon()}}
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "data", "strings", "12-drawing.json"), "w") as f:
    json.dump(doc, f, indent=1)
    f.write("\n")
