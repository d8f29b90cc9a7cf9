"""Episodes written as recorded games: orvex_replay plays each back to the same end and picture."""
import os
import subprocess

import numpy as np
import pytest

import orvex
from test_env import land

REPLAY = os.environ.get("ORVEX_REPLAY")


def replay(paths):
    if not REPLAY:
        pytest.skip("ORVEX_REPLAY (the build's orvex_replay) is not set: run through ctest")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    return subprocess.run([REPLAY, *paths], capture_output=True, text=True, env=env, cwd=os.path.dirname(paths[0]))


def episodes():
    """A landing, a crash to its verdict, a level 2 flight cut by max_ticks, a vector game after autoresets."""
    e = orvex.LanderEnv(max_ticks=400)
    land(e, 2.0, seed=21)
    yield "landing", e
    e = orvex.LanderEnv()
    e.reset(options={"draws": [0.6, 0.9]})
    rng = np.random.default_rng(5)
    while not any(e.step(int(rng.integers(4)))[2:4]):
        pass
    yield "random", e
    e = orvex.LanderEnv(level=2, max_ticks=37)
    e.reset(seed=3)
    for a in [1, 1, 1, 1, 2, 2, 0, 3] * 5:
        if any(e.step(a)[2:4]):
            break
    yield "level2", e


def test_every_episode_replays_to_its_end_and_picture(tmp_path):
    paths = []
    for name, e in episodes():
        path = tmp_path / f"{name}.replay"
        e.save_recording(path, comment=f"an episode of the orvex package's tests: {name}")
        paths.append(str(path))
    vec = orvex.VectorEnv(3, max_ticks=45)
    vec.reset(seed=8)
    rng = np.random.default_rng(4)
    for _ in range(100):
        vec.step(rng.integers(0, 4, 3))
    path = tmp_path / "vector.replay"
    path.write_text(vec.recording(1))
    paths.append(str(path))
    done = replay(paths)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.count("ends as recorded") == len(paths), done.stdout


def test_a_changed_episode_does_not_replay(tmp_path):
    e = orvex.LanderEnv()
    land(e, 1.5, seed=2)
    text = e.recording()
    assert "key Up" in text and "expect Outcome 2" in text
    path = tmp_path / "changed.replay"
    path.write_text(text.replace("key Up\n", "", 1))
    done = replay([str(path)])
    assert done.returncode == 1 and "changed.replay: " in done.stdout
