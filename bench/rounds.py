#!/usr/bin/env python3
"""Runs a benchmark command ROUNDS times and prints its output once, each
figure replaced by the median of the rounds and their spread, "median
(min-max)". The rounds' lines are matched by their words: a line whose words
differ from round to round (a file name, a message) is printed as the first
round gave it. Used by bench/run-all.sh:
    python3 bench/rounds.py ROUNDS COMMAND...
A Google Benchmark program is given with --benchmark before it: it runs its
ROUNDS repetitions itself and each benchmark's CPU time is printed that way.
"""
import json
import re
import statistics
import subprocess
import sys

NUMBER = re.compile(r"(?<![\w.])-?\d[\d,]*(?:\.\d+)?(?!\d|\.\d)")


def figures(line):
    return [float(text.replace(",", "")) for text in NUMBER.findall(line)]


def words(line):
    return NUMBER.sub("#", line)


def shown(values, like):
    """The median and the spread, with as many decimals as the figure had."""
    decimals = len(like.split(".")[1]) if "." in like and "e" not in like else 0
    median, low, high = statistics.median(values), min(values), max(values)
    if low == high:
        return f"{median:.{decimals}f}"
    return f"{median:.{decimals}f} ({low:.{decimals}f}-{high:.{decimals}f})"


def merged(rounds):
    out = []
    first = rounds[0]
    for at, line in enumerate(first):
        same = [r[at] for r in rounds if at < len(r) and words(r[at]) == words(line)]
        if len(same) < len(rounds) or not NUMBER.search(line):
            out.append(line)
            continue
        columns = list(zip(*(figures(r) for r in same)))
        texts = NUMBER.findall(line)
        pieces = NUMBER.split(line)
        text = pieces[0]
        for value, like, rest in zip(columns, texts, pieces[1:]):
            text += shown(value, like) + rest
        out.append(text)
    return out


def google_benchmark(count, command):
    result = subprocess.run(command + [f"--benchmark_repetitions={count}", "--benchmark_format=json"],
                            check=True, stdout=subprocess.PIPE, text=True)
    report = json.loads(result.stdout)
    runs = {}
    for run in report["benchmarks"]:
        if run.get("run_type") == "iteration":
            runs.setdefault(run["run_name"], []).append(run)
    print(f"(CPU time a run, median of {count} repetitions (min-max); items a second where counted)")
    for name, those in runs.items():
        unit = those[0]["time_unit"]
        cpu = [r["cpu_time"] for r in those]
        line = f"{name:<52} {shown(cpu, '0.0')} {unit}"
        if "items_per_second" in those[0]:
            line += f", {shown([r['items_per_second'] for r in those], '0')} /s"
        print(line)


def main():
    if sys.argv[1] == "--benchmark":
        google_benchmark(int(sys.argv[2]), sys.argv[3:])
        return
    count, command = int(sys.argv[1]), sys.argv[2:]
    rounds = []
    for _ in range(count):
        result = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True)
        rounds.append(result.stdout.splitlines())
    print(f"(median of {count} rounds, (min-max) where they differ)")
    print("\n".join(merged(rounds)))


if __name__ == "__main__":
    main()
