#!/usr/bin/env python3
"""Times the batch of two builds in turn on the same inputs (the 2000 BMP
pictures of 160 x 240 of the batch benchmark, 500 JPEG files of them, a GNT
file of 20,000 samples of 40 to 130 pixels a side, an IDX file of 10,000
pictures of 28 x 28 and a tar shard of 1000 BMP and JPEG members; then, where
both builds take --features, the gradient feature beside the design's, each
normalisation on one of them), medians of seven alternating runs, and
checks that both wrote the very same JSON lines: a speed-up that changes a
byte of a record is a fault. Run from the project folder, with Debian's
Python, after building both (e.g. an older commit in a worktree of its own):
    /usr/bin/python3 bench/compare_builds.py OLD-BUILD NEW-BUILD
Exit status 1 when the records differ.
"""
import filecmp
import io
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_characters  # noqa: E402
import make_gnt  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import containers  # noqa: E402

ROUNDS = 7
JOBS = 2


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def jpeg_bytes(bmp_path):
    from PIL import Image  # Debian's python3-pil, which the test set-up installs
    out = io.BytesIO()
    Image.open(bmp_path).save(out, "JPEG", quality=90)
    return out.getvalue()


def write_jpegs(folder, pictures, count):
    os.makedirs(folder, exist_ok=True)
    for name in sorted(os.listdir(pictures))[:count]:
        with open(os.path.join(folder, name[:-4] + ".jpg"), "wb") as f:
            f.write(jpeg_bytes(os.path.join(pictures, name)))
    return folder


def write_idx(path, count):
    levels = [containers.character_levels(seed, 28, 28) for seed in range(count)]
    with open(path, "wb") as f:
        f.write(containers.idx_pictures(28, 28, levels))
    return path


def write_tar(path, pictures, count):
    names = sorted(os.listdir(pictures))[:count]
    members = []
    for i, name in enumerate(names):
        source = os.path.join(pictures, name)
        if i % 2:
            members.append((f"{i:05d}.jpg", jpeg_bytes(source)))
        else:
            with open(source, "rb") as f:
                members.append((f"{i:05d}.bmp", f.read()))
    with open(path, "wb") as f:
        f.write(containers.tar_shard(members))
    return path


def main():
    old, new = (os.path.join(build, "charcell-cli") for build in sys.argv[1:3])
    pictures = os.environ.get("BATCH_BENCH_DATA", "/tmp/charcell-bench-characters")
    sys.argv = ["make_characters", pictures, "2000"]
    make_characters.main()
    differ = False
    with tempfile.TemporaryDirectory(prefix="charcell-compare-") as folder:
        gnt = os.path.join(folder, "writer.gnt")
        make_gnt.write(gnt, 20000)
        print(f"{os.cpu_count()} cores, {JOBS} workers, median of {ROUNDS} alternating runs, "
              f"load {os.getloadavg()[0]:.1f} at the start")
        jpegs = write_jpegs(os.path.join(folder, "jpeg"), pictures, 500)
        idx = write_idx(os.path.join(folder, "characters-idx3-ubyte"), 10000)
        tar = write_tar(os.path.join(folder, "shard.tar"), pictures, 1000)
        runs = [("2000 BMP files of 160 x 240", [pictures], []), ("500 JPEG files of 160 x 240", [jpegs], []),
                ("a GNT file of 20,000 samples", [gnt], []), ("an IDX file of 10,000 pictures", [idx], []),
                ("a tar shard of 1000 BMP and JPEG members", [tar], [])]
        squares = (("2000 BMP files", [pictures], "moment"), ("the GNT file", [gnt], "line-density"),
                   ("500 JPEG files", [jpegs], "cell"), ("the IDX file", [idx], "none"))
        if all("--features" in subprocess.run([cli, "batch", "--help"], capture_output=True, text=True).stdout
               for cli in (old, new)):
            runs += [(f"{name}, --features both --normalise {how}", inputs, ["--features", "both", "--normalise", how])
                     for name, inputs, how in squares]
        else:
            print("the gradient feature: skipped, a build has no --features")
        for name, inputs, options in runs:
            outputs = [os.path.join(folder, f"{side}.jsonl") for side in ("old", "new")]
            commands = [[cli, "batch", "--jobs", str(JOBS), "--jsonl", out] + options + inputs
                        for cli, out in zip((old, new), outputs)]
            times = ([], [])
            timed(commands[0])  # warms the page cache
            for _ in range(ROUNDS):
                for side in (0, 1):
                    times[side].append(timed(commands[side]))
            same = filecmp.cmp(*outputs, shallow=False)
            differ |= not same
            old_time, new_time = (statistics.median(t) for t in times)
            print(f"{name}: old {old_time:.3f} s, new {new_time:.3f} s, new/old {new_time / old_time:.2f}; "
                  f"records {'identical' if same else 'DIFFER'}")
        print(f"load {os.getloadavg()[0]:.1f} at the end")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
