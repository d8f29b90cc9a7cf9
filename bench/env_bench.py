"""Steps per second of the orvex package, one game and 64, with and without the picture copied out each step,
and the ticks a game lasted (a new game is the dearest part of a step, so only runs of the same length compare).

Usage: PYTHONPATH=build/python taskset -c N /usr/bin/python3 bench/env_bench.py [SECONDS]
(docs/performance.md, "The Python package"). The actions are a random policy, the same for each kind.
"""
import sys
import time

import numpy as np

import orvex


def actions(count):
    return np.random.default_rng(1).choice(4, size=count, p=[0.3, 0.4, 0.15, 0.15]).astype(np.int64)


def single(render, seconds):
    env = orvex.LanderEnv(render_mode="rgb_array" if render else None, max_ticks=1000)
    env.reset(seed=1)
    acts = actions(1 << 16).tolist()
    steps, games, i, start = 0, 1, 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        for _ in range(1000):
            _, _, terminated, truncated, _ = env.step(acts[i & 0xFFFF])
            i += 1
            if render:
                env.render()
            if terminated or truncated:
                env.reset()
                games += 1
        steps += 1000
    rate = steps / (time.perf_counter() - start)
    return rate, steps / games, rate


def vector(n, render, seconds):
    """Game steps that ran a tick: a step that resets a game (next-step autoreset) runs none and is left out,
    as the bare game's figures have no such step; Gymnasium counts it (the third figure)."""
    vec = orvex.VectorEnv(n, render_mode="rgb_array" if render else None, max_ticks=1000)
    vec.reset(seed=1)
    acts = actions(1 << 16)
    calls, resets, i, start = 0, 0, 0, time.perf_counter()
    ended = np.zeros(n, dtype=bool)
    while time.perf_counter() - start < seconds:
        for _ in range(20):
            resets += int(np.count_nonzero(ended))
            _, _, terminated, truncated, _ = vec.step(acts[i:i + n] if i + n <= len(acts) else acts[:n])
            ended = terminated | truncated
            i = (i + n) % (len(acts) - n)
            if render:
                vec.render()
        calls += 20
    elapsed = time.perf_counter() - start
    ticks = calls * n - resets
    return ticks / elapsed, ticks / (n + resets), calls * n / elapsed


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    for name, run in [("LanderEnv", lambda r: single(r, seconds)), ("VectorEnv n=64", lambda r: vector(64, r, seconds))]:
        for render in (False, True):
            rate, per_game, gym_rate = run(render)
            print(f"{name:16} render={'yes' if render else 'no ':3} {rate:12.0f} ticks/s  {1e6 / rate:8.2f} us/tick"
                  f"  {per_game:6.1f} ticks a game  {gym_rate:12.0f} steps/s (Gymnasium's count)")


if __name__ == "__main__":
    main()
