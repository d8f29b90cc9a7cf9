"""The example agent runs to its end: the curve, and its best episode as a recorded game that replays."""
import os
import subprocess
import sys

import pytest

from test_recording import replay

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "cem_lander.py")


def test_the_example_agent_writes_its_curve_and_a_replayable_best_episode(tmp_path):
    done = subprocess.run(
        [sys.executable, EXAMPLE, "--iterations", "2", "--population", "6", "--pads", "1", "--out", str(tmp_path)],
        capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "iteration   2:" in done.stdout
    assert (tmp_path / "learning-curve.txt").exists()
    pytest.importorskip("matplotlib")
    assert (tmp_path / "learning-curve.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    checked = replay([str(tmp_path / "best-landing.replay")])
    assert checked.returncode == 0, checked.stdout
