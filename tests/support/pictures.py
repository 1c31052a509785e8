"""Small character pictures written without any imaging library: PNG and
24-bit BMP files of dark strokes on a light, slightly uneven background."""
import random
import struct
import zlib


def character(seed, width, height):
    """A function (x, y) -> (r, g, b) drawing a few strokes chosen by seed."""
    rnd = random.Random(seed)
    strokes = []
    for _ in range(rnd.randint(2, 5)):
        if rnd.random() < 0.5:
            strokes.append(("h", rnd.randint(4, height - 5), rnd.randint(2, width // 2),
                            rnd.randint(width // 2, width - 3), rnd.randint(2, 5)))
        else:
            strokes.append(("v", rnd.randint(3, width - 4), rnd.randint(2, height // 2),
                            rnd.randint(height // 2, height - 3), rnd.randint(2, 5)))

    def pixel(x, y):
        for kind, at, lo, hi, thick in strokes:
            along, across = (x, y) if kind == "h" else (y, x)
            if lo <= along <= hi and abs(across - at) <= thick // 2:
                return (30, 35, 40)
        shade = 225 + (x * 7 + y * 13 + seed) % 25
        return (shade - 6, shade - 3, shade)

    return pixel


def png_bytes(width, height, pixel):
    return png_of_rows(width, height, (b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)))


def png_of_rows(width, height, rows):
    """A PNG file of 8-bit RGB rows given as bytes, top row first."""
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def bmp_bytes(width, height, pixel):
    row_size = (width * 3 + 3) // 4 * 4
    pad = b"\0" * (row_size - width * 3)
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        rows.append(b"".join(bytes(reversed(pixel(x, y))) for x in range(width)) + pad)
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def write_pictures(folder, count, kind="png", width=30, height=48):
    """Writes count pictures pic00000.<kind>... into folder; returns their paths."""
    import os
    os.makedirs(folder, exist_ok=True)
    encode = png_bytes if kind == "png" else bmp_bytes
    paths = []
    for i in range(count):
        path = os.path.join(folder, "pic%05d.%s" % (i, kind))
        with open(path, "wb") as f:
            f.write(encode(width + i % 7, height + i % 5, character(i, width + i % 7, height + i % 5)))
        paths.append(path)
    return paths
