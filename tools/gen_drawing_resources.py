#!/usr/bin/env python3
"""Writes data/strings/12-drawing.json: the drawing layer's texts, the 'clut'
colour table resource 1000 (256 entries), cursors 128..163 and icon 336.

The colour table is a muted wartime palette: 0 white, 255 black, ramps of
olive, field grey, khaki, earth, brick, sky and foliage in between, and the
interface greys and signal colours the program fixes itself at the top.
Cursors are 32 x 32 pictures ('#' black, 'o' white, 'r' red, '.'
transparent), one for each of the 36 indices of the game's cursor table (ids
128 + index); the indices the game never shows hold the plain pointer. The
icon is a 32 x 32 picture of a tank in the same form, with colours of its own.
Run it again after changing it; the output is checked in."""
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

W = 32

def blank():
    return [['.'] * W for _ in range(W)]

def put(g, x, y, c):
    if 0 <= x < W and 0 <= y < W:
        g[y][x] = c

def line(g, x0, y0, x1, y1, c='#'):
    # Bresenham's line, both ends included.
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        put(g, x0, y0, c)
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy; x0 += sx
        if e2 <= dx:
            err += dx; y0 += sy

def circle(g, cx, cy, r, c='#'):
    # The pixels whose centres lie within half a pixel of the circle.
    for y in range(W):
        for x in range(W):
            if abs(math.hypot(x - cx, y - cy) - r) <= 0.5:
                put(g, x, y, c)

def disc(g, cx, cy, r, c='o'):
    for y in range(W):
        for x in range(W):
            if math.hypot(x - cx, y - cy) <= r:
                put(g, x, y, c)

def halo(g):
    # A white rim around every drawn pixel, so the picture shows on dark
    # ground as well as on light.
    core = [(x, y) for y in range(W) for x in range(W) if g[y][x] in '#r']
    for x, y in core:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < W and 0 <= y + dy < W and g[y + dy][x + dx] == '.':
                    g[y + dy][x + dx] = 'o'
    return g

def art(rows, ox=0, oy=0):
    g = blank()
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != '.':
                put(g, ox + x, oy + y, ch)
    return g

POINTER = [
    "#...........",
    "##..........",
    "#o#.........",
    "#oo#........",
    "#ooo#.......",
    "#oooo#......",
    "#ooooo#.....",
    "#oooooo#....",
    "#ooooooo#...",
    "#oooooooo#..",
    "#ooooooooo#.",
    "#oooooo#####",
    "#ooo#oo#....",
    "#oo#.#oo#...",
    "#o#..#oo#...",
    "##....#oo#..",
    "#.....#oo#..",
    ".......#oo#.",
    ".......#oo#.",
    "........##..",
]

HOURGLASS = [
    "##############",
    "#oooooooooooo#",
    ".#oooooooooo#.",
    ".#oooooooooo#.",
    ".#orrrrrrrro#.",
    ".#oorrrrrroo#.",
    "..#oorrrroo#..",
    "...#oorroo#...",
    "....#oroo#....",
    ".....#oo#.....",
    ".....#oo#.....",
    "....#oroo#....",
    "...#ooroooo#..",
    "..#ooorooooo#.",
    ".#oooorroooo#.",
    ".#ooorrrrooo#.",
    ".#oorrrrrroo#.",
    ".#orrrrrrrro#.",
    "#oooooooooooo#",
    "##############",
]

# A closed hand seen from its back, knuckles up: the view is held and dragged.
HAND = [
    ".....##.##.##.....",
    "....#oo#oo#oo##...",
    "....#oo#oo#oo#o#..",
    "..###oo#oo#oo#oo#.",
    ".#oo#oooooooooooo#",
    ".#ooooooooooooooo#",
    "#oo#oooooooooooo#.",
    "#ooooooooooooooo#.",
    ".#oooooooooooooo#.",
    "..#ooooooooooooo#.",
    "...#ooooooooooo#..",
    "....#oooooooooo#..",
    ".....#ooooooooo#..",
    ".....#ooooooooo#..",
    ".....###########..",
]

def pointer():
    return art(POINTER), (0, 0)

def reticle(g):
    # The ground the order points at: a ring with its centre marked.
    circle(g, 15, 15, 4)
    put(g, 15, 15, '#')
    return g

def chevron(g, x, y, h):
    # A two-pixel chevron pointing right, h pixels high from its tip to each end.
    for k in (0, 1):
        line(g, x + k, y - h, x + h + k, y)
        line(g, x + h + k, y, x + k, y + h)

def move_cursor(chevrons):
    g = blank()
    reticle(g)
    for i in range(chevrons):
        chevron(g, 22 + 4 * i, 15, 4)
    return halo(g), (15, 15)

def sneak_cursor():
    # One chevron behind a dotted trail: moving slowly and quietly.
    g = blank()
    reticle(g)
    chevron(g, 26, 15, 4)
    for x in (21, 24):
        put(g, x, 15, '#')
    return halo(g), (15, 15)

def crosshair(enemy):
    g = blank()
    circle(g, 15, 15, 9, 'r' if enemy else '#')
    for a, b in ((3, 11), (19, 27)):
        line(g, a, 15, b, 15)
        line(g, 15, a, 15, b)
    if enemy:
        for dx in (0, 1):
            for dy in (0, 1):
                put(g, 14 + dx, 14 + dy, 'r')
    return halo(g), (15, 15)

def indirect():
    g = blank()
    for a, b in ((8, 12), (18, 22)):
        line(g, a, 15, b, 15)
        line(g, 15, a, 15, b)
    # The shell's path, lobbed over from the lower left onto the point.
    for i in range(0, 41, 2):
        t = i / 40
        x = (1 - t) ** 2 * 1 + 2 * (1 - t) * t * 6 + t * t * 14
        y = (1 - t) ** 2 * 29 + 2 * (1 - t) * t * -8 + t * t * 13
        put(g, round(x), round(y), '#')
    return halo(g), (15, 15)

def smoke():
    g = blank()
    puffs = ((10, 18, 5.5), (20, 18, 5.5), (15, 11, 6))
    for cx, cy, r in puffs:
        disc(g, cx, cy, r + 1, '#')
    for cx, cy, r in puffs:
        disc(g, cx, cy, r, 'o')
    put(g, 15, 15, '#')
    return g, (15, 15)

def busy():
    return art(HOURGLASS, 9, 6), (15, 15)

def supply_drop():
    g = blank()
    # The canopy: the upper half of a disc, its rim black.
    for y in range(W):
        for x in range(W):
            d = math.hypot(x - 15, y - 11)
            if y <= 11 and d <= 10:
                g[y][x] = '#' if d > 9 else 'o'
    for x in range(5, 26):
        g[11][x] = '#'
    for x in (10, 15, 20):
        for y in range(3, 11):
            if g[y][x] == 'o':
                g[y][x] = 'r'
    line(g, 6, 12, 13, 22)
    line(g, 24, 12, 17, 22)
    line(g, 15, 12, 15, 22)
    for y in range(22, 29):
        for x in range(12, 19):
            g[y][x] = '#' if y in (22, 28) or x in (12, 18) else 'r'
    halo(g)
    return g, (15, 28)

def grab():
    return art(HAND, 7, 8), (15, 15)

# What each cursor index shows; the ids 128 + index. The indices the game
# uses: 0 the plain pointer, 1 Move, 2 Move fast, 3 Sneak, 4 Fire at a pointed
# enemy, 5 Fire without one, 6 indirect fire, 7 Smoke, 9 busy, 32 the night's
# supply drop, 35 grab scrolling. The others hold the plain pointer.
def cursors():
    made = {
        1: move_cursor(1), 2: move_cursor(2), 3: sneak_cursor(),
        4: crosshair(True), 5: crosshair(False), 6: indirect(), 7: smoke(),
        9: busy(), 32: supply_drop(), 35: grab(),
    }
    out = {}
    for index in range(36):
        g, hot = made.get(index) or pointer()
        out[str(128 + index)] = {"hotX": hot[0], "hotY": hot[1], "rows": [''.join(r) for r in g]}
    return out

def ring(g, cx=15, cy=15, r=9, c='#'):
    for a in range(360):
        x = int(round(cx + r * math.cos(math.radians(a))))
        y = int(round(cy + r * math.sin(math.radians(a))))
        g[y][x] = c
    return g

def icon():
    # The program's icon: an olive tank, gun to the right, on a field under a
    # pale sky, in a badge with round corners and a black rim. Its letters
    # beyond the cursors' three are the icon's own "colours".
    colours = {"s": "BED7EB",   # sky
               "h": "8CAAC8",   # distant hills
               "f": "6E8C3A",   # field
               "e": "8C6A40",   # earth
               "g": "5E6B2E",   # olive drab
               "l": "8A9A4E",   # lit olive edges
               "d": "363C1E",   # dark olive: tracks, hatch, gun
               "w": "5A5A50"}   # road wheels
    R = 5
    def in_badge(x, y):
        cx, cy = min(max(x, R), W - 1 - R), min(max(y, R), W - 1 - R)
        return math.hypot(x - cx, y - cy) <= R + 0.5
    def edge(grid, x, y, outside):
        # A 4-neighbour of (x, y) off the picture or for which `outside` holds.
        return any(not (0 <= x + dx < W and 0 <= y + dy < W) or outside(grid[y + dy][x + dx])
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    g = blank()
    for y in range(W):
        for x in range(W):
            if in_badge(x, y):
                g[y][x] = 's' if y < 13 else 'h' if y < 20 else 'f' if y < 24 else 'e'
    rim = [(x, y) for y in range(W) for x in range(W) if g[y][x] != '.' and edge(g, x, y, lambda c: c == '.')]
    for x, y in rim:
        g[y][x] = '#'
    tank = blank()
    def fill(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                tank[y][x] = c
    fill(5, 21, 24, 25, 'd')                  # tracks, corners rounded
    for x, y in ((5, 21), (24, 21), (5, 25), (24, 25)):
        tank[y][x] = '.'
    for cx in (8, 12, 16, 20):                # road wheels with hubs
        for y in range(22, 25):
            for x in range(cx - 1, cx + 2):
                tank[y][x] = 'w'
        tank[23][cx] = 'd'
    fill(5, 17, 25, 20, 'g')                  # hull
    tank[17][5] = tank[17][25] = '.'
    fill(6, 17, 24, 17, 'l')
    fill(10, 12, 19, 16, 'g')                 # turret
    fill(11, 11, 18, 11, 'g')
    fill(11, 12, 18, 12, 'l')
    tank[11][11] = 'l'
    fill(13, 10, 15, 10, 'd')                 # hatch
    fill(20, 13, 28, 14, 'd')                 # gun and muzzle
    fill(28, 12, 28, 15, 'd')
    for y in range(W):
        for x in range(W):
            if tank[y][x] != '.':
                g[y][x] = tank[y][x]
    outline = [(x, y) for y in range(W) for x in range(W)
               if tank[y][x] == '.' and g[y][x] not in '.#'
               and edge(tank, x, y, lambda c: c != '.')]
    for x, y in outline:
        g[y][x] = '#'
    return {"colours": colours, "rows": [''.join(r) for r in g]}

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
