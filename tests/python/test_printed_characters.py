"""The printed-characters example, small: characters drawn in one font are
told apart by a classifier that never saw that font."""
import os
import re
import subprocess
import sys

import numpy as np

EXAMPLE = os.path.join(os.environ["CHARCELL_SOURCE"], "examples", "printed_characters.py")
sys.path.insert(0, os.path.dirname(EXAMPLE))
import printed_characters  # noqa: E402


def test_big5_level_one_is_its_5401_characters_in_code_order():
    chars = printed_characters.big5_level1()
    assert len(chars) == 5401 and chars[0] == "一" and chars[-1] == "籲"
    assert len(set(printed_characters.characters(300))) == 300


def test_the_features_tell_characters_apart_in_a_font_never_seen():
    result = printed_characters.held_out_accuracies(count=40, variants=1)
    chance = 1 / result["classes"]
    assert result["fonts"] == len(printed_characters.FONTS) and result["pictures"] == 40 * result["fonts"]
    assert list(result["accuracies"]) == [name for name, _, _ in printed_characters.FONTS]
    features, cells = np.mean(list(result["accuracies"].values()), axis=0)
    # About 7 times chance on this set, one font apart from another 5 to 10
    # times: under 4 means the features or the rows' order went wrong.
    assert features >= 4 * chance, result
    assert cells >= 2 * chance, result


def test_the_example_runs_as_the_readme_shows():
    run = subprocess.run([sys.executable, EXAMPLE, "--characters", "10", "--variants", "1", "--held-out", "cwTeXYen"],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0] == "10 characters, 8 fonts, 80 pictures; 1-nearest neighbour, trained on the other fonts"
    assert lines[1].endswith("(chance 0.100)")
    assert re.fullmatch(r"cwTeXYen +[01]\.\d{3} +[01]\.\d{3}", lines[2]), lines[2]
    assert re.fullmatch(r"time: \d+\.\d s", lines[3]) and len(lines) == 4, lines


def test_mqdf_on_the_gradient_feature_recognises_the_rounded_font_from_the_others():
    result = printed_characters.held_out_accuracies(count=40, variants=1, held_out="cwTeXYen", mqdf=True)
    features, cells, mqdf = result["accuracies"]["cwTeXYen"]
    # Where the nearest neighbour finds a few characters in ten, a recogniser
    # finds them all but one or two.
    assert mqdf >= 0.95 and mqdf > max(features, cells), result
