#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/seeds/: small valid
pictures of every kind the readers take, encoded here byte by byte (no imaging
library), the road target's inputs made of them, command lines for the two
word parsers, and containers of samples made of them (written by the tests'
own writer, tests/support/containers.py). The output is the same on every run; the files are kept in
the repository, so run this only to change them:

    python3 fuzz/make_seeds.py

With --limits DIR it writes instead the costliest pictures within the
readers' limits into DIR, the same way (fuzz/run.sh runs them first).
"""
import math
import os
import shutil
import struct
import sys
import tarfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import containers  # noqa: E402


# ---------------------------------------------------------------- the picture

def character(width, height):
    """Rows of (r, g, b): dark strokes of a character on a light, slightly
    uneven and slightly coloured background, so that every colour plane and
    the Otsu search have something to work on."""
    def pixel(x, y):
        u, v = x / (width - 1), y / (height - 1)
        stroke = (abs(u - 0.5) < 0.12 and 0.1 < v < 0.9) or (abs(v - 0.3) < 0.07 and 0.15 < u < 0.85) \
            or (abs(v - 0.75) < 0.07 and 0.25 < u < 0.75) or abs((u - 0.2) - (v - 0.5) * 0.6) < 0.06
        if stroke:
            return (30 + (x * 3) % 20, 25 + (y * 5) % 15, 40)
        shade = 215 + (x * 7 + y * 13) % 30
        return (shade, shade - 10, shade - 25)
    return [[pixel(x, y) for x in range(width)] for y in range(height)]


def grey_of(rgb):
    r, g, b = rgb
    return int(0.299 * r + 0.587 * g + 0.114 * b)


def indexed(rows, colours):
    """The picture with each pixel replaced by the nearest of `colours` grey
    shades; returns (palette as (r, g, b), rows of indices)."""
    palette = [(round(255 * i / (colours - 1)),) * 3 for i in range(colours)]
    return palette, [[min(colours - 1, grey_of(p) * colours // 256) for p in row] for row in rows]


# ------------------------------------------------------------------------ BMP

def pack_bits(indices, bits):
    out = bytearray()
    per_byte = 8 // bits
    for start in range(0, len(indices), per_byte):
        byte = 0
        for i, index in enumerate(indices[start:start + per_byte]):
            byte |= index << (8 - bits * (i + 1))
        out.append(byte)
    return bytes(out)


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def bmp_file(width, height, bits, pixel_rows, palette=(), compression=0, header=40, masks=(),
             top_down=False, colours_used=0, palette_entry=4):
    """A BMP file; pixel_rows are the stored rows (already in file order and
    padded) or, for run-length pictures, the whole run data."""
    data = b"".join(pixel_rows)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height, 1, bits,
                           compression, len(data), 2835, 2835, colours_used, 0)
        extra = b"".join(struct.pack("<I", m) for m in masks)
        if header > 40:
            extra = extra.ljust(16, b"\0")
            extra += b"BGRs" + b"\0" * 48  # sRGB, unused end points and gammas
            if header == 124:
                extra += struct.pack("<IIII", 4, 0, 0, 0)
            info += extra[:header - 40]
        else:
            info += extra
    table = b"".join(bytes((b, g, r)) + (b"\0" if palette_entry == 4 else b"") for r, g, b in palette)
    offset = 14 + len(info) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data


def bmp_palette(rows, bits, colours=None, **kwargs):
    palette, index_rows = indexed(rows, colours or 2 ** bits)
    height, width = len(rows), len(rows[0])
    stored = [pad4(pack_bits(r, bits)) for r in index_rows]
    if not kwargs.get("top_down"):
        stored.reverse()
    return bmp_file(width, height, bits, stored, palette, **kwargs)


def bmp_direct(rows, bits, encode, **kwargs):
    height, width = len(rows), len(rows[0])
    stored = [pad4(b"".join(encode(p) for p in r)) for r in rows]
    if not kwargs.get("top_down"):
        stored.reverse()
    return bmp_file(width, height, bits, stored, **kwargs)


def rle_row(row, bits):
    """One row of run-length data: encoded runs of three pixels or more,
    absolute runs (padded to a 16-bit boundary) for the rest."""
    out, x = bytearray(), 0
    while x < len(row):
        run = 1
        while x + run < len(row) and row[x + run] == row[x] and run < 255:
            run += 1
        if run >= 3 or len(row) - x < 3:
            out += bytes((run, row[x] if bits == 8 else row[x] << 4 | row[x]))
            x += run
            continue
        literal = row[x:x + min(6, len(row) - x)]
        packed = bytes(literal) if bits == 8 else pack_bits(literal, 4)
        out += bytes((0, len(literal))) + packed + b"\0" * (len(packed) % 2)
        x += len(literal)
    return bytes(out)


def rle(index_rows, bits):
    """Run-length data, bottom row first, each row ended by its escape; one
    row skips three pixels with a delta, another ends in a run of two
    alternating colours, the last is ended by the end of the picture alone."""
    out = bytearray()
    for y, row in enumerate(reversed(index_rows)):
        if y == 2:
            out += rle_row(row[:4], bits) + bytes((0, 2, 3, 0)) + rle_row(row[7:], bits)
        elif y == 3:
            out += rle_row(row[:-2], bits) + bytes((2, 0x3C if bits == 4 else row[-2]))
        else:
            out += rle_row(row, bits)
        out += b"\0\1" if y == len(index_rows) - 1 else b"\0\0"
    return bytes(out)


def bmp_seeds():
    rows = character(24, 36)
    odd = character(23, 35)
    bgr = lambda p: bytes(reversed(p))
    bgrx = lambda p: bytes(reversed(p)) + b"\0"
    rgb555 = lambda p: struct.pack("<H", (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3)
    rgb565 = lambda p: struct.pack("<H", (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3)
    argb = lambda p: struct.pack("<I", 0xFF000000 | p[0] << 16 | p[1] << 8 | p[2])
    rgba = lambda p: struct.pack("<I", p[0] << 24 | p[1] << 16 | p[2] << 8 | 0xFF)
    palette16, indices16 = indexed(rows, 16)
    palette40, indices40 = indexed(rows, 40)
    return {
        "1bit.bmp": bmp_palette(odd, 1),
        "1bit-topdown.bmp": bmp_palette(odd, 1, top_down=True),
        "4bit.bmp": bmp_palette(odd, 4),
        "8bit.bmp": bmp_palette(rows, 8, colours=40, colours_used=40),
        "8bit-topdown.bmp": bmp_palette(rows, 8, top_down=True),
        "8bit-core.bmp": bmp_palette(rows, 8, header=12, palette_entry=3),
        "16bit-555.bmp": bmp_direct(odd, 16, rgb555),
        "16bit-565-bitfields.bmp": bmp_direct(rows, 16, rgb565, compression=3, masks=(0xF800, 0x07E0, 0x001F)),
        "24bit.bmp": bmp_direct(odd, 24, bgr),
        "24bit-topdown.bmp": bmp_direct(rows, 24, bgr, top_down=True),
        "24bit-core.bmp": bmp_direct(odd, 24, bgr, header=12),
        "24bit-v4.bmp": bmp_direct(rows, 24, bgr, header=108),
        "32bit.bmp": bmp_direct(rows, 32, bgrx),
        "32bit-bitfields-v5.bmp": bmp_direct(rows, 32, rgba, compression=3, header=124,
                                             masks=(0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF)),
        "32bit-alphabitfields.bmp": bmp_direct(rows, 32, argb, compression=6,
                                               masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
        "rle8.bmp": bmp_file(24, 36, 8, [rle(indices40, 8)], palette40, compression=1, colours_used=40),
        "rle4.bmp": bmp_file(24, 36, 4, [rle(indices16, 4)], palette16, compression=2),
    }


# ----------------------------------------------------------------------- JPEG

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
          53, 60, 61, 54, 47, 55, 62, 63]
LUMA_QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17,
              22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78,
              87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_QUANT = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66,
                99, 99, 99, 99, 99, 99] + [99] * 32

# Every symbol a scan may need, each given a code of one length: valid
# Huffman tables without the statistics an optimised table would need.
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [run << 4 | size for run in range(16) for size in range(1, 11)]


class HuffmanCode:
    def __init__(self, symbols, length):
        assert len(symbols) < 2 ** length  # the code of all ones is not allowed
        self.symbols, self.length = symbols, length
        self.codes = {s: (i, length) for i, s in enumerate(symbols)}

    def segment_body(self, table_class, table_id):
        counts = [0] * 16
        counts[self.length - 1] = len(self.symbols)
        return bytes((table_class << 4 | table_id,)) + bytes(counts) + bytes(self.symbols)


DC_CODE = HuffmanCode(DC_SYMBOLS, 4)
AC_CODE = HuffmanCode(AC_SYMBOLS, 8)


class BitWriter:
    def __init__(self):
        self.out, self.bits, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.bits = self.bits << 1 | (value >> i) & 1
            self.count += 1
            if self.count == 8:
                self.out.append(self.bits)
                if self.bits == 0xFF:
                    self.out.append(0)  # byte stuffing
                self.bits, self.count = 0, 0

    def flush(self):
        if self.count:
            self.put(0x7F, 8 - self.count)  # pad with ones
        data, self.out = bytes(self.out), bytearray()
        return data


def magnitude(value):
    size = abs(value).bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def segment(marker, body):
    return bytes((0xFF, marker)) + struct.pack(">H", len(body) + 2) + body


def fdct(block):
    out = [0.0] * 64
    for v in range(8):
        for u in range(8):
            cu = math.sqrt(0.5) if u == 0 else 1.0
            cv = math.sqrt(0.5) if v == 0 else 1.0
            total = 0.0
            for y in range(8):
                for x in range(8):
                    total += block[y * 8 + x] * math.cos((2 * x + 1) * u * math.pi / 16) * \
                        math.cos((2 * y + 1) * v * math.pi / 16)
            out[v * 8 + u] = 0.25 * cu * cv * total
    return out


class Component:
    def __init__(self, ident, h, v, quant_id, plane):
        self.ident, self.h, self.v, self.quant_id, self.plane = ident, h, v, quant_id, plane
        self.blocks = {}  # (block row, block column) -> 64 quantised coefficients, zigzag order

    def quantise(self, quant):
        rows, columns = len(self.plane) // 8, len(self.plane[0]) // 8
        for by in range(rows):
            for bx in range(columns):
                block = [self.plane[by * 8 + y][bx * 8 + x] - 128 for y in range(8) for x in range(8)]
                coefficients = fdct(block)
                self.blocks[by, bx] = [int(round(coefficients[z] / quant[z])) for z in ZIGZAG]
        self.rows, self.columns = rows, columns


def sampled(plane, h, v, h_max, v_max):
    sx, sy = h_max // h, v_max // v
    return [[sum(plane[y * sy + j][x * sx + i] for j in range(sy) for i in range(sx)) / (sx * sy)
             for x in range(len(plane[0]) // sx)] for y in range(len(plane) // sy)]


def jpeg_components(rows, kind):
    """The components of the picture: grey, YCbCr with the given sampling, or
    CMYK as Adobe writes it (inverted)."""
    channel = lambda f: [[f(p) for p in row] for row in rows]
    if kind == "grey":
        return [Component(1, 1, 1, 0, channel(grey_of))]
    if kind == "cmyk":
        planes = [channel(lambda p: p[0]), channel(lambda p: p[1]), channel(lambda p: p[2]), channel(lambda p: 255)]
        return [Component(i + 1, 1, 1, 0, plane) for i, plane in enumerate(planes)]
    y = channel(lambda p: 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2])
    cb = channel(lambda p: -0.168736 * p[0] - 0.331264 * p[1] + 0.5 * p[2] + 128)
    cr = channel(lambda p: 0.5 * p[0] - 0.418688 * p[1] - 0.081312 * p[2] + 128)
    h = 2 if kind == "420" else 1
    return [Component(1, h, h, 0, y), Component(2, 1, 1, 1, sampled(cb, 1, 1, h, h)),
            Component(3, 1, 1, 1, sampled(cr, 1, 1, h, h))]


def mcu_blocks(components, interleaved):
    """The blocks of a scan in order: (component, block) pairs."""
    if not interleaved:
        (c,) = components
        return [(c, (by, bx)) for by in range(c.rows) for bx in range(c.columns)]
    first = components[0]
    mcu_rows, mcu_columns = first.rows // first.v, first.columns // first.h
    order = []
    for my in range(mcu_rows):
        for mx in range(mcu_columns):
            for c in components:
                order += [(c, (my * c.v + j, mx * c.h + i)) for j in range(c.v) for i in range(c.h)]
    return order


def encode_dc(writer, value, previous):
    size, bits = magnitude(value - previous)
    writer.put(*DC_CODE.codes[size])
    writer.put(bits, size)


def encode_ac(writer, coefficients, start, end):
    run = 0
    for k in range(start, end + 1):
        value = coefficients[k]
        if value == 0:
            run += 1
            continue
        while run > 15:
            writer.put(*AC_CODE.codes[0xF0])
            run -= 16
        size, bits = magnitude(value)
        writer.put(*AC_CODE.codes[run << 4 | size])
        writer.put(bits, size)
        run = 0
    if run:
        writer.put(*AC_CODE.codes[0x00])  # end of block (in a progressive scan: a run of one)


def scan(components, start, end, high, low, restart=0):
    """One scan: its header and entropy-coded data. Restart markers follow
    every `restart` MCUs of an interleaved scan."""
    header = bytes((len(components),)) + b"".join(bytes((c.ident, 0x00)) for c in components)
    header += bytes((start, end, high << 4 | low))
    writer, data, previous = BitWriter(), bytearray(), {}
    blocks = mcu_blocks(components, len(components) > 1)
    per_mcu = sum(c.h * c.v for c in components) if len(components) > 1 else 1
    for n, (c, position) in enumerate(blocks):
        if restart and n and n % (restart * per_mcu) == 0:
            data += writer.flush() + bytes((0xFF, 0xD0 + (n // (restart * per_mcu) - 1) % 8))
            previous = {}
        coefficients = c.blocks[position]
        if start == 0 and high == 0:
            dc = coefficients[0] >> low
            encode_dc(writer, dc, previous.get(c.ident, 0))
            previous[c.ident] = dc
        elif start == 0:
            writer.put(coefficients[0] >> low & 1, 1)  # one more bit of the DC value
        if end > 0:
            encode_ac(writer, coefficients, max(start, 1), end)
    return segment(0xDA, header) + bytes(data) + writer.flush()


def jpeg_file(rows, kind="444", progressive=False, restart=0):
    components = jpeg_components(rows, kind)
    quant = [LUMA_QUANT, CHROMA_QUANT]
    for c in components:
        c.quantise(quant[c.quant_id])
    height, width = len(rows), len(rows[0])
    out = b"\xFF\xD8"
    if kind == "cmyk":
        out += segment(0xEE, b"Adobe" + struct.pack(">HHHB", 100, 0, 0, 0))
    else:
        out += segment(0xE0, b"JFIF\0\1\1\0" + struct.pack(">HH", 1, 1) + b"\0\0")
    used_quant = sorted({c.quant_id for c in components})
    out += segment(0xDB, b"".join(bytes((q,)) + bytes(quant[q][z] for z in ZIGZAG) for q in used_quant))
    frame = struct.pack(">BHHB", 8, height, width, len(components))
    frame += b"".join(bytes((c.ident, c.h << 4 | c.v, c.quant_id)) for c in components)
    out += segment(0xC2 if progressive else 0xC0, frame)
    out += segment(0xC4, DC_CODE.segment_body(0, 0) + AC_CODE.segment_body(1, 0))
    if restart:
        out += segment(0xDD, struct.pack(">H", restart))
    if not progressive:
        out += scan(components, 0, 63, 0, 0, restart)
    else:
        out += scan(components, 0, 0, 0, 1)  # the DC values but their last bit
        for c in components:
            out += scan([c], 1, 5, 0, 0) + scan([c], 6, 63, 0, 0) if c.ident == 1 else scan([c], 1, 63, 0, 0)
        out += scan(components, 0, 0, 1, 0)  # their last bit
    return out + b"\xFF\xD9"


def jpeg_seeds():
    rows = character(32, 48)
    return {
        "baseline-420.jpg": jpeg_file(rows, "420"),
        "baseline-444-restarts.jpg": jpeg_file(rows, "444", restart=2),
        "progressive-420.jpg": jpeg_file(rows, "420", progressive=True),
        "grey.jpg": jpeg_file(rows, "grey"),
        "grey-progressive.jpg": jpeg_file(rows, "grey", progressive=True),
        "cmyk.jpg": jpeg_file(rows, "cmyk"),
    }


# ------------------------------------------------------------ the Qt readers

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_file(width, height, colour_type, depth, scanlines, palette=None, interlaced=False):
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type,
                                                                 0, 0, 1 if interlaced else 0))
    if palette:
        out += png_chunk(b"PLTE", b"".join(bytes(p) for p in palette))
        out += png_chunk(b"tRNS", b"\x80")
    return out + png_chunk(b"IDAT", zlib.compress(scanlines, 9)) + png_chunk(b"IEND", b"")


def png_seeds():
    rows = character(24, 36)
    height, width = len(rows), len(rows[0])
    rgb = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    palette, index_rows = indexed(rows, 16)
    paletted = b"".join(b"\0" + pack_bits(r, 4) for r in index_rows)
    grey_alpha = b"".join(b"\0" + b"".join(struct.pack(">HH", grey_of(p) * 257, 65535 - x * 1000)
                                           for x, p in enumerate(row)) for row in rows)
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    adam7 = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            line = [rows[y][x] + (255,) for x in range(x0, width, dx)]
            if line:
                adam7 += b"\0" + b"".join(bytes(p) for p in line)
    return {
        "rgb.png": png_file(width, height, 2, 8, rgb),
        "palette4.png": png_file(width, height, 3, 4, paletted, palette),
        "grey-alpha16.png": png_file(width, height, 4, 16, grey_alpha),
        "rgba-interlaced.png": png_file(width, height, 6, 8, adam7, interlaced=True),
    }


def gif_file(rows, interlaced=False):
    palette, index_rows = indexed(rows, 64)
    palette += [(0, 0, 0)] * (256 - len(palette))
    height, width = len(rows), len(rows[0])
    order = list(range(height))
    if interlaced:
        order = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]
    indices = [i for y in order for i in index_rows[y]]
    # Codes of nine bits that are all literals, with a clear code often
    # enough that the code width never grows.
    codes, clear, end = [], 256, 257
    for start in range(0, len(indices), 250):
        codes += [clear] + indices[start:start + 250]
    codes.append(end)
    packed, bits, count = bytearray(), 0, 0
    for code in codes:
        bits |= code << count
        count += 9
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits)
    blocks = b"".join(bytes((len(packed[i:i + 255]),)) + packed[i:i + 255] for i in range(0, len(packed), 255))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + b"".join(bytes(p) for p in palette)
    out += b"\x21\xF9\x04\x01\x00\x00\x3F\x00"  # colour 63 is transparent
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
    return out + b"\x08" + blocks + b"\x00\x3B"


def tiff_file(rows, grey=False):
    height, width = len(rows), len(rows[0])
    pixels = b"".join(bytes((grey_of(p),)) if grey else bytes(p) for row in rows for p in row)
    samples = 1 if grey else 3
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, samples, None), (259, 3, 1, 1),
               (262, 3, 1, 1 if grey else 2), (273, 4, 1, None), (277, 3, 1, samples), (278, 3, 1, height),
               (279, 4, 1, len(pixels)), (284, 3, 1, 1)]
    ifd_size = 2 + 12 * len(entries) + 4
    bits_at = 8 + ifd_size
    pixels_at = bits_at + 8
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at if samples > 1 else 8
        if tag == 273:
            value = pixels_at
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 and count == 1
                                                        else struct.pack("<I", value))
    ifd += b"\0\0\0\0"
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<HHHH", 8, 8, 8, 0) + pixels


def ico_file(rows):
    height, width = len(rows), len(rows[0])
    pixels = b"".join(b"".join(bytes(reversed(p)) + b"\xFF" for p in row) for row in reversed(rows))
    mask = b"".join(pad4(b"\0" * ((width + 7) // 8)) for _ in rows)
    image = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image += pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 22) + image


def other_seeds():
    rows = character(24, 36)
    height, width = len(rows), len(rows[0])
    seeds = png_seeds()
    seeds["character.gif"] = gif_file(rows)
    seeds["interlaced.gif"] = gif_file(rows, interlaced=True)
    seeds["rgb.tif"] = tiff_file(rows)
    seeds["grey.tif"] = tiff_file(rows, grey=True)
    seeds["icon.ico"] = ico_file(character(16, 16))
    seeds["rgb.ppm"] = b"P6\n%d %d\n255\n" % (width, height) + b"".join(bytes(p) for row in rows for p in row)
    seeds["grey.pgm"] = (b"P2\n%d %d\n255\n" % (width, height)) + b"\n".join(
        b" ".join(b"%d" % grey_of(p) for p in row) for row in rows) + b"\n"
    # Qt reads only TGA 2.0 files, which end in a footer; rows bottom-up.
    seeds["rgb.tga"] = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0) + \
        b"".join(bytes(reversed(p)) for row in reversed(rows) for p in row) + \
        struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"
    palette, index_rows = indexed(character(12, 18), 4)
    symbols = ".+@#"
    xpm = ["12 18 4 1"] + ["%s c #%02X%02X%02X" % ((symbols[i],) + palette[i]) for i in range(4)]
    xpm += ["".join(symbols[i] for i in row) for row in index_rows]
    seeds["character.xpm"] = ("/* XPM */\nstatic char *character[] = {\n" +
                              ",\n".join('"%s"' % line for line in xpm) + "};\n").encode()
    return seeds


# ------------------------------------------------------ the road and the words

# The road target's extensions, by the index its first byte gives; keep in
# step with road_fuzzer.cpp.
ROAD_EXTENSIONS = ["bmp", "BMP", "jpg", "jpeg", "JPG", "JPEG", "ico", "emf", "wmf", "png", "gif", "tif", "ppm",
                   "tga", "xpm", ""]


def road_seeds(pictures):
    """Each picture behind the six bytes the road target reads first: its
    extension, the threshold, otsu or not, the order of the road words, and
    the gradient's normalisation (none for 0) and the square's side less 8."""
    seeds = {}
    for n, (name, data) in enumerate(sorted(pictures.items())):
        extension = os.path.splitext(name)[1][1:]
        if extension == "pgm":
            extension = ""
        if extension == "jpg" and n % 2:
            extension = "jpeg"
        seeds[name] = bytes((ROAD_EXTENSIONS.index(extension), 60 + 17 * n % 150, n % 3, (n * 37) % 251, n % 4,
                             (n * 23) % 120)) + data
    return seeds


# The word targets split their input into words at line feeds; the batch's
# standard input follows a record separator (0x1E). The working folder holds
# char.bmp, char.jpg, char.png and sub/char.png.
REPLAY_SEEDS = {
    "road.txt": "open\nchar.bmp\nnormalise\nthreshold\n128\nfeatures\nchaincode\nsave-features\nout\n",
    "otsu-jpeg.txt": "open\nchar.jpg\nnormalise\notsu\nthreshold\notsu\nthin\nfeatures\nchaincode\nsave-jpeg\nr.jpg\n",
    "filters.txt": "open\nchar.bmp\nnormalise\ngrey\nnegative\ncontour\nhighpass\nsave-image\nr.bmp\n",
    "no-picture.txt": "--verbose\nnormalise\nthreshold\n7\nfeatures\nchaincode\n",
    "missing-file.txt": "open\nnone.bmp\nnormalise\n",
    "unknown-kind.txt": "open\nchar.png\n",
    "bad-threshold.txt": "threshold\n256\n",
    "help.txt": "--help\n",
}
BATCH_SEEDS = {
    "default.txt": "char.bmp\nchar.jpg\nchar.png\n",
    "csv-road.txt": "--csv\n-\n--road\nnormalise negative threshold 100 thin\n.\n",
    "jsonl-out-charts.txt": "--jsonl\nr.jsonl\n--out\nout\n--charts\n--jobs\n3\nsub\nchar.bmp\n",
    "stdin.txt": "--jsonl\n-\n-\n\x1echar.bmp\nsub\nmissing.png\nchar.bmp\n",
    "stdin-null.txt": "-0\n--allow-grey\n--road\ngrey\n-\n\x1echar.jpg\0char.png\0",
    "resume.txt": "--jsonl\nr.jsonl\n--resume\nchar.bmp\nchar.png\n",
    "usage.txt": "--road\nnormalise\nchar.bmp\n",
    "gradient-csv.txt": "--csv\n-\n--features\nboth\n--normalise\nline-density\n--size\n24\nchar.bmp\nchar.png\n",
    "gradient-out.txt": "--jsonl\n-\n--features\ngradient\n--out\nout\nchar.jpg\nmissing.png\n",
}


# ------------------------------------------------- the containers of samples

def grey_levels(width, height):
    return bytes(grey_of(p) for row in character(width, height) for p in row)


def gnt_seeds():
    """GBK tags beyond GB2312 and within it, an ASCII tag; then the same
    file broken: a size field off by one, a picture of no pixels, a sample
    cut short."""
    samples = [containers.gnt_sample(tag, w, h, grey_levels(w, h))
               for tag, w, h in [(b"\x86\xaa", 23, 31), (b"\xb0\xa1", 17, 12), (b"7\0", 9, 14)]]
    whole = b"".join(samples)
    off_by_one = samples[0] + struct.pack("<I", 10 + 17 * 12 + 1) + samples[1][4:] + samples[2]
    no_pixels = samples[0] + containers.gnt_sample(b"\xb0\xa2", 0, 5, b"") + samples[2]
    return {"characters.gnt": whole, "size-off-by-one.gnt": off_by_one, "no-pixels.gnt": no_pixels,
            "cut-short.gnt": whole[:-40]}


def idx_seeds():
    """The target's input: the labels file's length (4 bytes), the labels
    file, the pictures file."""
    levels = [grey_levels(12, 10)] * 3
    pictures = containers.idx_pictures(10, 12, levels)
    labels = containers.idx_labels([7, 0, 255])
    with_labels = lambda labels_file, pictures_file: struct.pack(">I", len(labels_file)) + labels_file + pictures_file
    return {"labelled": with_labels(labels, pictures), "unlabelled": with_labels(b"", pictures),
            "count-beyond-data": with_labels(b"", pictures[:-100]),
            "fewer-labels": with_labels(containers.idx_labels([1, 2]), pictures)}


def etl_seeds():
    """The target's input: the format (0 ETL8B, 1 ETL9B, 2 ETL8G, 3 ETL9G),
    then the file."""
    seeds = {}
    for n, kind in enumerate(["ETL8B", "ETL9B", "ETL8G", "ETL9G"]):
        size = (64, 63) if kind.endswith("B") else (128, 127)
        records = [(0x3021, grey_levels(*size)), (0x2422, grey_levels(*size))]
        if kind.endswith("G"):
            records = records[:1]  # a record is 8,199 bytes
        seeds[kind] = bytes((n,)) + containers.etl_file(kind, records)
    return seeds


def tar_seeds():
    """WebDataset shards: BMP and PNG pictures with labels of each kind, long
    names in each of tar's ways."""
    rows = character(12, 16)
    bmp = bmp_direct(rows, 24, lambda p: bytes(reversed(p)))
    png = png_file(12, 16, 2, 8, b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows))
    members = [("s/0000.bmp", bmp), ("s/0000.txt", "永\n".encode()), ("s/0001.png", png), ("s/0001.cls", b"7"),
               ("s/0002.bmp", bmp), ("s/0002.json", b'{"label": "\\u5570"}')]
    long_name = "s/" + "deep" * 30 + "/0003"
    longer = members[:2] + [(long_name + ".bmp", bmp), (long_name + ".txt", b"a")]
    return {"shard.tar": containers.tar_shard(members),
            "gnu-long-names.tar": containers.tar_shard(longer, tarfile.GNU_FORMAT),
            "ustar-prefix.tar": containers.tar_shard(longer, tarfile.USTAR_FORMAT),
            "pax-long-names.tar": containers.tar_shard(longer)}


# ------------------------------------------------- the largest pictures there are

def limit_pictures():
    """The costliest pictures within the readers' limits (2^25 pixels, 500
    scans), for checking that the fuzzers' memory and time bounds hold them."""
    width, height = 8192, 4096
    row = pad4(b"\x55" * (width // 8))
    white = (255,) * 3
    bmp = bmp_file(width, height, 1, [row] * height, [(0, 0, 0), white])
    # Every scan a pass over all three colour planes, decoding a Huffman code
    # for each block: the DC values of the whole picture, again and again.
    blocks = 3 * (width // 8) * (height // 8)
    dc_code = bytes((0,)) + bytes((1, 0, 0, 0, 11) + (0,) * 11) + bytes(range(12))
    scan = segment(0xDA, bytes((3, 1, 0, 2, 0, 3, 0, 0, 0, 0))) + b"\0" * (blocks // 8)
    jpeg = b"".join([b"\xFF\xD8", segment(0xDB, b"\0" + bytes([1] * 64)),
                     segment(0xC2, struct.pack(">BHHB", 8, height, width, 3) +
                             b"".join(bytes((i, 0x11, 0)) for i in (1, 2, 3))),
                     segment(0xC4, dc_code)] + [scan] * 500 + [b"\xFF\xD9"])
    png = png_file(width, height, 2, 8, (b"\0" + b"\x80" * (3 * width)) * height)
    # One pixel wide: a row pointer for each of its rows. Qt's PNG reader
    # takes no more than a million rows.
    tall_bmp = bmp_file(1, width * height, 1, [b"\0\0\0\0"] * (width * height), [(0, 0, 0), white])
    tall_png = png_file(33, 1000000, 0, 8, (b"\0" + b"\x80" * 33) * 1000000)
    return {"limit.bmp": bmp, "limit.jpg": jpeg, "limit.png": png, "tall.bmp": tall_bmp, "tall.png": tall_png}


def write(folder, files):
    """Replaces the folder with one holding just the files."""
    shutil.rmtree(folder, ignore_errors=True)
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())


def main():
    if sys.argv[1:2] == ["--limits"]:
        pictures = limit_pictures()
        write(sys.argv[2], {"bmp/limit.bmp": pictures["limit.bmp"], "jpeg/limit.jpg": pictures["limit.jpg"],
                            **{"road/" + name: data for name, data in road_seeds(pictures).items()}})
        return
    bmp, jpeg, other = bmp_seeds(), jpeg_seeds(), other_seeds()
    write(os.path.join(SEEDS, "bmp"), bmp)
    write(os.path.join(SEEDS, "jpeg"), jpeg)
    write(os.path.join(SEEDS, "road"), road_seeds({**bmp, **jpeg, **other}))
    write(os.path.join(SEEDS, "replay"), REPLAY_SEEDS)
    write(os.path.join(SEEDS, "batch"), BATCH_SEEDS)
    write(os.path.join(SEEDS, "gnt"), gnt_seeds())
    write(os.path.join(SEEDS, "idx"), idx_seeds())
    write(os.path.join(SEEDS, "etl"), etl_seeds())
    write(os.path.join(SEEDS, "tar"), tar_seeds())


if __name__ == "__main__":
    main()
