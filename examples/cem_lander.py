"""An agent that learns to land: the cross-entropy method over a linear policy, numpy only.

    PYTHONPATH=build/python /usr/bin/python3 examples/cem_lander.py [--iterations N] [--out DIR]

Each candidate policy is a 4 x 6 matrix; its action is the argmax of the matrix times the features (the ship's
offset from the pad's centre, its height above the pad, its fall speed, its drift, and a constant). Each
iteration samples candidates around the mean, plays each on the same few random pads (scored by the reward with
the shaping term, and -2 for an episode cut at 600 ticks, which a ship hovering at the top would otherwise
prefer to a loss), and refits the mean and spread to the best tenth. At the end it writes the learning curve (learning-curve.png, with matplotlib when
Debian's python3-matplotlib is there) and the best landing seen as a recorded game (best-landing.replay), which
build/tests/replay/orvex_replay plays back.
"""
import argparse
import os
import time

import numpy as np

import orvex

FEATURES = 6


def features(obs):
    x, y, fall, drift, pad_x, pad_y = obs[:6]
    return np.array([(x - pad_x - 5) / 100.0, (pad_y - 26 - y) / 100.0, fall / 4.0, drift * 2.0, 1.0,
                     abs(x - pad_x - 5) / 100.0])


def play(env, weights, seed):
    """One episode of the policy: its return, its verdict and the env left at its end."""
    obs, _ = env.reset(seed=seed)
    total = 0.0
    while True:
        obs, reward, terminated, truncated, info = env.step(int(np.argmax(weights @ features(obs))))
        total += reward
        if terminated or truncated:
            return total - (2.0 if truncated else 0.0), info


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=60)
    parser.add_argument("--population", type=int, default=80)
    parser.add_argument("--pads", type=int, default=8, help="random pads each candidate is played on")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    env = orvex.LanderEnv(max_ticks=600, shaping=2.0)
    plain = orvex.LanderEnv(max_ticks=600)
    mean = np.zeros((4, FEATURES))
    spread = np.ones((4, FEATURES))
    elite = max(2, args.population // 10)
    curve = []
    best = (-np.inf, None, None)  # verdict reward, weights, seed
    start = time.process_time()
    for it in range(args.iterations):
        pads = rng.integers(0, 2**32, args.pads)
        candidates = mean + spread * rng.standard_normal((args.population, 4, FEATURES))
        scores = np.array([np.mean([play(env, w, int(s))[0] for s in pads]) for w in candidates])
        top = candidates[np.argsort(scores)[-elite:]]
        mean, spread = top.mean(axis=0), top.std(axis=0) + 0.02
        # the mean policy's verdicts on fresh pads, without shaping: the learning curve
        verdicts = []
        for s in rng.integers(0, 2**32, 20):
            reward, info = play(plain, mean, int(s))
            verdicts.append(reward)
            if reward > best[0]:
                best = (reward, mean.copy(), int(s))
        landed = np.mean([v > 0 for v in verdicts])
        curve.append((it + 1, float(np.mean(verdicts)), float(landed), time.process_time() - start))
        print(f"iteration {it + 1:3}: mean verdict {np.mean(verdicts):6.2f}, landed {landed:5.0%}, "
              f"best shaped score {scores.max():7.2f}, {time.process_time() - start:6.1f} s CPU", flush=True)
    os.makedirs(args.out, exist_ok=True)
    np.savetxt(os.path.join(args.out, "learning-curve.txt"), curve, header="iteration mean_verdict landed cpu_s")
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt

        c = np.array(curve)
        fig, ax = plt.subplots(figsize=(6, 3.5))
        ax.plot(c[:, 0], c[:, 1], label="mean verdict reward (-1 lost .. 6 grand master)")
        ax.plot(c[:, 0], c[:, 2] * 6, label="share landed (x 6)")
        ax.set_xlabel("iteration")
        ax.legend(loc="lower right", fontsize=8)
        ax.set_title("Orvex: cross-entropy method, 20 fresh pads per point")
        fig.tight_layout()
        fig.savefig(os.path.join(args.out, "learning-curve.png"), dpi=100)
    except ImportError:
        print("no matplotlib (Debian package python3-matplotlib): the curve is in learning-curve.txt only")
    reward, weights, seed = best
    if weights is not None:
        play(plain, weights, seed)
        plain.save_recording(os.path.join(args.out, "best-landing.replay"),
                             comment=f"The example agent's best episode: verdict reward {reward:g} (seed {seed}).")
        print(f"best episode: verdict reward {reward:g}, seed {seed}: best-landing.replay")


if __name__ == "__main__":
    main()
