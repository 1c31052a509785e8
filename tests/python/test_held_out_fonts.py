"""The held-out-fonts recogniser, small: 20 characters, one picture of each
in each of the five fonts, each font recognised by MQDF trained on the other
four, on charcell's gradient feature of both squares side by side."""
import os
import re
import subprocess
import sys

EXAMPLE = os.path.join(os.environ["CHARCELL_SOURCE"], "examples", "held_out_fonts.py")
sys.path.insert(0, os.path.dirname(EXAMPLE))
import held_out_fonts  # noqa: E402


def test_every_font_is_recognised_by_a_model_that_never_saw_it():
    result = held_out_fonts.held_out_results(count=20, renderings=1)
    assert result["pictures"] == 20 * 5 and list(result["accuracies"]) == [name for name, _, _ in
                                                                             held_out_fonts.FONTS]
    # One character wrong in a font is 0.95.
    assert min(result["accuracies"].values()) >= 0.95, result
    assert sum(result["confusions"].values()) == sum(round(20 * (1 - a)) for a in result["accuracies"].values())


def test_the_example_reports_as_its_help_says():
    run = subprocess.run([sys.executable, EXAMPLE, "--characters", "10", "--renderings", "1", "--held-out",
                          "cwTeXKai"], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0] == ("10 characters, 5 fonts, 50 pictures; gradient feature (moment + line-density), MQDF, "
                        "trained on the other fonts")
    assert re.fullmatch(r"cwTeXKai +1\.0000  \(k \d+\)", lines[1]), lines
    assert lines[2] == "most confused: none" and re.fullmatch(r"a sample: [\d.]+ ms to measure, [\d.]+ ms to classify",
                                                              lines[3]), lines
