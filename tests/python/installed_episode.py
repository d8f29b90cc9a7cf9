"""Plays episodes on an installed orvex package (the Debian package's, a wheel's) and prints their recordings.

Usage: /usr/bin/python3 tests/python/installed_episode.py REPLAY_GAMES [--from DIR]
Checks that orvex is imported from DIR (when given), that a free fall from the recorded game crash-ground is
lost in its tick with the verdict's reward and ends on that game's picture, and that a vector environment steps;
exits 1 naming what differs. The recordings it prints let a caller compare two installations.
"""
import argparse
import os
import sys

import numpy as np

import orvex
from orvex import _core


def expectations(path):
    values = {}
    with open(path) as f:
        for line in f:
            words = line.split(None, 2)
            if len(words) == 3 and words[0] == "expect":
                values[words[1]] = words[2].strip()
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("replay_games", help="the folder of the recorded games (tests/replay/games)")
    parser.add_argument("--from", dest="folder", help="the folder the package must be imported from")
    args = parser.parse_args()
    problems = []

    where = os.path.dirname(os.path.realpath(orvex.__file__))
    if args.folder and not where.startswith(os.path.realpath(args.folder) + os.sep):
        problems.append(f"orvex is imported from {where}, not from {args.folder}")
    if not os.path.isfile(os.path.join(orvex.ASSETS, "qor10.bmp")):
        problems.append(f"the game's pictures are not in {orvex.ASSETS}")

    # crash-ground: a free fall beside the pad, lost on the ground in the 31st tick
    recorded = expectations(os.path.join(args.replay_games, "crash-ground.replay"))
    env = orvex.LanderEnv(render_mode="rgb_array", max_ticks=100)
    obs, info = env.reset(seed=25, options={"draws": [0.0, 0.5]})
    steps = [env.step(0)]
    while not (steps[-1][2] or steps[-1][3]):
        steps.append(env.step(0))
    _, reward, terminated, _, info = steps[-1]
    if (len(steps), reward, terminated, info["outcome"]) != (31, -1.0, True, "lost"):
        problems.append(f"the free fall ended after {len(steps)} ticks with reward {reward}, {info['outcome']}; "
                        "recorded: lost in tick 31, reward -1")
    picture = env.render()
    if picture.shape != (550, 500, 3) or picture.dtype != np.uint8:
        problems.append(f"the picture is {picture.shape} {picture.dtype}, not (550, 500, 3) uint8")
    print(env.recording(), end="")

    game = _core.Game(orvex.ASSETS, draws=[0.0, 0.5])
    game.paint()
    game.key("Space")
    for _ in range(70):
        game.tick()
    name = _core.picture_name()
    if name not in recorded:
        problems.append(f"crash-ground.replay has no picture for this machine's text rendering {name}")
    elif game.digest() != recorded[name]:
        problems.append(f"the picture after crash-ground's 70 ticks is {game.digest()}, recorded {recorded[name]}")

    vec = orvex.VectorEnv(3, max_ticks=40)
    vec.reset(seed=11)
    rng = np.random.default_rng(3)
    for _ in range(100):
        vec.step(rng.integers(0, 4, 3))
    for i in range(3):
        print(vec.recording(i), end="")

    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"orvex {where}: the episodes ended as recorded", file=sys.stderr)


if __name__ == "__main__":
    main()
