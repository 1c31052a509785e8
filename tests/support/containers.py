"""Containers of character samples written from drawn characters, as the
data sets ship them (no data set is downloaded): CASIA's GNT files with GBK
tags, IDX pictures gzipped with their labels file beside them, ETL records
with the dummy record of the 1-bit files, and tar shards of a picture and a
label a sample. Python's own codecs and tarfile write them, so the program's
readers are checked against code that is not theirs.

    python3 containers.py FOLDER

writes one container of each kind into FOLDER with, for every sample, the
picture the reader must give (ink black on white) as a 24-bit BMP under
FOLDER/expected/<container>/<index>.bmp, and FOLDER/manifest.json listing
each container's samples: index, label, label_code, expected (the same in
FOLDER/manifest.tsv, a line a sample: container, index, label, label_code,
expected, separated by tabs).
"""
import gzip
import io
import json
import os
import struct
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402


def character_levels(seed, width, height):
    """Grey levels (ink dark, paper light), row by row from the top."""
    pixel = pictures.character(seed, width, height)
    return bytes(grey_of(pixel(x, y)) for y in range(height) for x in range(width))


def grey_of(rgb):
    r, g, b = rgb
    return (299 * r + 587 * g + 114 * b) // 1000


def grey_bmp(width, height, levels):
    """A 24-bit BMP of grey levels."""
    return pictures.bmp_bytes(width, height, lambda x, y: (levels[y * width + x],) * 3)


# ------------------------------------------------------------------------ GNT

def gbk_tag(character):
    """A GNT tag: the character's two GBK bytes (read through GB18030, which
    holds all of GBK), or an ASCII character and 0x00."""
    code = character.encode("gb18030")
    return code + b"\0" if len(code) == 1 else code


def gnt_sample(tag, width, height, levels):
    return struct.pack("<I2sHH", 10 + width * height, tag, width, height) + bytes(levels)


# ------------------------------------------------------------------------ IDX

def idx_pictures(rows, columns, pictures_levels):
    """The pictures file; the levels are stored turned round (ink light)."""
    data = b"".join(bytes(255 - v for v in levels) for levels in pictures_levels)
    return struct.pack(">IIII", 0x803, len(pictures_levels), rows, columns) + data


def idx_labels(labels):
    return struct.pack(">II", 0x801, len(labels)) + bytes(labels)


# ------------------------------------------------------------------------ ETL

ETL_RECORD_BYTES = {"ETL8B": 512, "ETL9B": 576, "ETL8G": 8199, "ETL9G": 8199}
# The first file of each set, under the name the database ships it with.
ETL_FIRST_FILE = {"ETL8B": "ETL8B2C1", "ETL9B": "ETL9B_1", "ETL8G": "ETL8G_01", "ETL9G": "ETL9G_01"}
ETL_PICTURE_AT = {"ETL8B": 8, "ETL9B": 8, "ETL8G": 60, "ETL9G": 64}


def jis_code(character):
    """The JIS X 0208 code of a character (its EUC-JP bytes less 0x8080)."""
    euc = character.encode("euc_jp")
    return (euc[0] << 8 | euc[1]) & 0x7F7F


def etl_bits(levels):
    """A 64 x 63 picture as 1-bit rows, 1 for ink (a level below 128)."""
    out = bytearray()
    for y in range(63):
        for x0 in range(0, 64, 8):
            byte = 0
            for x in range(x0, x0 + 8):
                byte = byte << 1 | (levels[y * 64 + x] < 128)
            out.append(byte)
    return bytes(out)


def etl_density(level):
    """The 4-bit density of a grey level: 0 for white paper, 15 for black ink."""
    return (255 - level + 8) // 17


def etl_nibbles(levels):
    """A 128 x 127 picture as densities, two a byte, the left one high."""
    return bytes(etl_density(levels[i]) << 4 | etl_density(levels[i + 1]) for i in range(0, len(levels), 2))


def etl_record(kind, sheet, code, levels):
    record = bytearray(ETL_RECORD_BYTES[kind])
    struct.pack_into(">HH4s", record, 0, sheet, code, b"A.KO")
    picture = etl_bits(levels) if kind.endswith("B") else etl_nibbles(levels)
    record[ETL_PICTURE_AT[kind]:ETL_PICTURE_AT[kind] + len(picture)] = picture
    return bytes(record)


def etl_file(kind, samples):
    """samples: (code, levels); a 1-bit file starts with a dummy record."""
    dummy = bytes(ETL_RECORD_BYTES[kind]) if kind.endswith("B") else b""
    return dummy + b"".join(etl_record(kind, 1 + i, code, levels) for i, (code, levels) in enumerate(samples))


def etl_expected(kind, levels):
    """The levels the reader must give: 0 or 255, or 255 - 17 x density."""
    if kind.endswith("B"):
        return bytes(0 if v < 128 else 255 for v in levels)
    return bytes(255 - 17 * etl_density(v) for v in levels)


# ------------------------------------------------------------------------ tar

def tar_shard(members, format=tarfile.PAX_FORMAT):
    """A tar archive of (name, bytes) members, in order."""
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=format) as tar:
        for name, data in members:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mtime = 1700000000
            tar.addfile(info, io.BytesIO(data))
    return out.getvalue()


# ------------------------------------------------------------ the whole set

class Writer:
    def __init__(self, folder):
        self.folder = folder
        self.manifest = {}

    def container(self, name, data, samples):
        """samples: (label, label_code, width, height, expected levels or a
        (x, y) -> (r, g, b) function); writes the container, the expected
        pictures and the container's manifest entry."""
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        entries = []
        for index, (label, code, width, height, expected) in enumerate(samples):
            bmp = os.path.join("expected", name, "%d.bmp" % index)
            os.makedirs(os.path.join(self.folder, os.path.dirname(bmp)), exist_ok=True)
            with open(os.path.join(self.folder, bmp), "wb") as f:
                f.write(pictures.bmp_bytes(width, height, expected) if callable(expected)
                        else grey_bmp(width, height, expected))
            entries.append({"index": index, "label": label, "label_code": code, "expected": bmp})
        self.manifest[name] = entries


def write_all(folder):
    """One container of each kind; returns the manifest."""
    writer = Writer(folder)

    # GBK-only characters (啰 is 86AA, 丂 8140), GB2312 ones and an ASCII
    # tag, at sizes GNT files hold.
    gnt = []
    data = b""
    for seed, (character, width, height) in enumerate([("啰", 53, 71), ("啊", 40, 40), ("丂", 90, 61),
                                                       ("永", 67, 88), ("7", 31, 57)]):
        levels = character_levels(seed, width, height)
        tag = gbk_tag(character)
        data += gnt_sample(tag, width, height, levels)
        gnt.append((character, tag.hex().upper(), width, height, levels))
    writer.container("casia/1001-c.gnt", data, gnt)

    # IDX gzipped, the labels beside it.
    idx_levels = [character_levels(10 + i, 28, 28) for i in range(4)]
    classes = [7, 0, 9, 3]
    writer.container("mnist/t10k-images-idx3-ubyte.gz", gzip.compress(idx_pictures(28, 28, idx_levels), mtime=0),
                     [(str(c), str(c), 28, 28, levels) for c, levels in zip(classes, idx_levels)])
    with open(os.path.join(folder, "mnist", "t10k-labels-idx1-ubyte.gz"), "wb") as f:
        f.write(gzip.compress(idx_labels(classes), mtime=0))

    # Every ETL format; the same characters in each.
    for kind in ("ETL8B", "ETL9B", "ETL8G", "ETL9G"):
        width, height = (64, 63) if kind.endswith("B") else (128, 127)
        samples = []
        for seed, character in enumerate(["亜", "あ", "永"]):
            samples.append((jis_code(character), character_levels(20 + seed, width, height)))
        writer.container("etl/" + ETL_FIRST_FILE[kind], etl_file(kind, samples),
                         [(ch, "%04X" % code, width, height, etl_expected(kind, levels))
                          for ch, (code, levels) in zip(["亜", "あ", "永"], samples)])

    # Tar shards as WebDataset writes them: PNG and BMP pictures, labels in
    # .txt, .cls and .json (with \u escapes), a name past 100 bytes (in a pax
    # header, in GNU's long-name member, in the ustar prefix).
    members, samples = [], []
    long_folder = "shard/" + "deep" * 30 + "/"
    for i, (label_kind, label) in enumerate([("txt", "永"), ("cls", "12"), ("json", "啰"), ("txt", "𠀀")]):
        width, height = 30 + i * 3, 44 + i
        pixel = pictures.character(30 + i, width, height)
        key = (long_folder if i == 3 else "shard/") + "%04d" % i
        picture = ("png", pictures.png_bytes) if i % 2 == 0 else ("bmp", pictures.bmp_bytes)
        members.append(("%s.%s" % (key, picture[0]), picture[1](width, height, pixel)))
        text = {"txt": label + "\n", "cls": label, "json": json.dumps({"label": label, "writer": i})}[label_kind]
        members.append(("%s.%s" % (key, label_kind), text.encode()))
        samples.append((label, label if label_kind == "cls" else "", width, height, pixel))
    writer.container("tar/shard-000000.tar", tar_shard(members), samples)
    writer.container("tar/shard-gnu.tar", tar_shard(members, tarfile.GNU_FORMAT), samples)
    writer.container("tar/shard-ustar.tar", tar_shard(members, tarfile.USTAR_FORMAT), samples)

    with open(os.path.join(folder, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(writer.manifest, f, ensure_ascii=False, indent=1)
    with open(os.path.join(folder, "manifest.tsv"), "w", encoding="utf-8") as f:
        for name, entries in writer.manifest.items():
            for e in entries:
                f.write("\t".join([name, str(e["index"]), e["label"], e["label_code"], e["expected"]]) + "\n")
    return writer.manifest


if __name__ == "__main__":
    write_all(sys.argv[1])
