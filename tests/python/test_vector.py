"""The orvex package's VectorEnv: n games in one call, each as its own LanderEnv, with next-step autoreset."""
import numpy as np
import pytest

import orvex
from orvex import _core


def test_each_game_is_a_lander_env_and_ended_games_reset_in_the_next_step():
    n, seed = 6, 40
    vec = orvex.VectorEnv(n, max_ticks=60, render_mode="rgb_array")
    singles = [orvex.LanderEnv(max_ticks=60, render_mode="rgb_array") for _ in range(n)]
    obs, info = vec.reset(seed=seed)
    seeds = [seed + i for i in range(n)]
    assert obs.shape == (n, 8) and obs.dtype == np.float32
    assert list(info["seed"]) == seeds
    for i, e in enumerate(singles):
        assert np.array_equal(obs[i], e.reset(seed=seeds[i])[0])
    ended = [False] * n
    rng = np.random.default_rng(1)
    resets = 0
    for t in range(200):
        actions = rng.integers(0, 4, n)
        obs, rewards, terminated, truncated, info = vec.step(actions)
        assert obs.shape == (n, 8) and rewards.shape == terminated.shape == truncated.shape == (n,)
        assert rewards.dtype == np.float64 and terminated.dtype == truncated.dtype == np.bool_
        for i, e in enumerate(singles):
            if ended[i]:
                seeds[i] = _core.LanderBatch.next_seed(seeds[i])
                expected = (e.reset(seed=seeds[i])[0], 0.0, False, False)
                resets += 1
            else:
                expected = e.step(int(actions[i]))[:4]
            assert np.array_equal(obs[i], expected[0]), (t, i)
            assert (rewards[i], terminated[i], truncated[i]) == expected[1:], (t, i)
            assert info["seed"][i] == seeds[i]
            ended[i] = bool(terminated[i] or truncated[i])
        if t % 50 == 0:
            pictures = vec.render()
            assert pictures.shape == (n, 550, 500, 3) and pictures.dtype == np.uint8
            for i, e in enumerate(singles):
                assert np.array_equal(pictures[i], e.render())
    assert resets >= n


def test_the_same_seed_gives_the_same_run():
    runs = []
    for _ in range(2):
        vec = orvex.VectorEnv(4, level=2, max_ticks=50)
        vec.reset(seed=7)
        rng = np.random.default_rng(2)
        runs.append([vec.step(rng.integers(0, 4, 4))[:4] for _ in range(120)])
    for a, b in zip(*runs):
        for x, y in zip(a, b):
            assert np.array_equal(x, y)


def test_spaces():
    vec = orvex.VectorEnv(3)
    assert vec.num_envs == 3
    assert vec.single_action_space.n == 4
    assert vec.action_space.shape == (3,) and vec.action_space.contains(vec.action_space.sample())
    assert not vec.action_space.contains(np.array([0, 1, 4]))
    assert vec.observation_space.shape == (3, 8)
    obs, _ = vec.reset(seed=0)
    assert vec.observation_space.contains(obs)
    assert vec.metadata["autoreset_mode"] == "NextStep"


def test_bad_input_is_a_python_exception():
    vec = orvex.VectorEnv(3)
    with pytest.raises(orvex.ResetNeeded):
        vec.step(np.zeros(3, np.int64))
    vec.reset(seed=1)
    for actions, error in [([0, 1], ValueError), ([0, 1, 4], ValueError), ([0, -1, 0], ValueError),
                           ([0.0, 1.0, 2.0], TypeError), (np.zeros((3, 1), np.int64), ValueError),
                           ([True, False, True], TypeError)]:
        with pytest.raises(error):
            vec.step(actions)
    for seed, error in [(1.5, TypeError), ([1, 2], ValueError), ([1, 2, None], TypeError), (-3, ValueError)]:
        with pytest.raises(error):
            vec.reset(seed=seed)
    for n in (0, -1, 2.0, True):
        with pytest.raises(ValueError):
            orvex.VectorEnv(n)
    with pytest.raises(IndexError):  # the core checks again, before any game moves
        vec._batch.step(np.array([0, 0, 4], np.int64))
    assert list(vec._batch.info()["ticks"]) == [0, 0, 0]
