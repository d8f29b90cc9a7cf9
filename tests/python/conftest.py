"""Shared pieces of the orvex package's tests: the recorded games and a picture's digest."""
import os

import numpy as np
import pytest

REPLAY_GAMES = os.environ.get("ORVEX_REPLAY_GAMES", os.path.join(os.path.dirname(__file__), "..", "replay", "games"))


def digest(rgb):
    """FNV-1a over the pixels, each as its bytes blue, green, red, 0xFF, as the recorded games keep it."""
    h = 0xCBF29CE484222325
    pixels = np.concatenate([rgb[:, :, ::-1], np.full(rgb.shape[:2] + (1,), 0xFF, np.uint8)], axis=2)
    for b in pixels.tobytes():
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def expectations(name):
    values = {}
    with open(os.path.join(REPLAY_GAMES, name)) as f:
        for line in f:
            words = line.split(None, 2)
            if len(words) == 3 and words[0] == "expect":
                values[words[1]] = words[2].strip()
    return values


@pytest.fixture
def env():
    import orvex

    e = orvex.LanderEnv(render_mode="rgb_array", max_ticks=400)
    yield e
    e.close()
