"""Screen reading for the coverage run's game steps (scripts/coverage-game-battle):
a rectangle's raw pixels as `import ... rgb:FILE` writes them (three bytes a
pixel, rows top to bottom), the pixels of one colour, and the connected
blobs of pixels that pass a test. A pixel is its index in the rectangle
(y * width + x)."""
import sys


def load(path, w, h):
    """The rectangle's bytes; the script ends false when the file is not a
    w x h rectangle (the screen could not be read)."""
    data = open(path, "rb").read()
    if len(data) != 3 * w * h:
        sys.exit(1)
    return data


def of_colour(data, colour):
    """The pixels in that colour (three bytes), in order."""
    found, at = [], data.find(colour)
    while at >= 0:
        if at % 3 == 0:
            found.append(at // 3)
        at = data.find(colour, at + 1)
    return found


def blobs(w, h, member, eight=False):
    """The blobs of pixels for which member(pixel) holds, joined by their
    four neighbours (eight with eight=True), each a list of its pixels in the
    order of a depth-first walk from its first pixel; blobs in the order of
    their first pixels."""
    if eight:
        steps = [(dy, dx) for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
    else:
        steps = [(0, -1), (0, 1), (-1, 0), (1, 0)]
    seen = set()
    for i in range(w * h):
        if i in seen or not member(i):
            continue
        stack, blob = [i], []
        seen.add(i)
        while stack:
            j = stack.pop()
            blob.append(j)
            x = j % w
            for dy, dx in steps:
                if (dx < 0 and x == 0) or (dx > 0 and x + 1 >= w):
                    continue
                k = j + dy * w + dx
                if 0 <= k < w * h and k not in seen and member(k):
                    seen.add(k)
                    stack.append(k)
        yield blob


def centre(blob, w):
    """A blob's centroid, whole pixels (rounded down)."""
    return sum(j % w for j in blob) // len(blob), sum(j // w for j in blob) // len(blob)
