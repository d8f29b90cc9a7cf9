"""n landing games stepped in one call in C++, with Gymnasium's next-step autoreset (docs/python.md)."""
import numbers

import numpy as np

from . import _core
from .env import ACTIONS, ResetNeeded, check_options, check_seed, observation_space
from .spaces import Box, Discrete

_SEED_LIMIT = 2**64


class MultiDiscrete:
    """n actions, each 0 .. nvec[i] - 1 (the batch's action space)."""

    def __init__(self, nvec, seed=None):
        self.nvec = np.asarray(nvec, dtype=np.int64)
        self.shape = self.nvec.shape
        self.dtype = np.dtype(np.int64)
        self.np_random = np.random.default_rng(seed)

    def seed(self, seed=None):
        self.np_random = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        return self.np_random.integers(0, self.nvec).astype(np.int64)

    def contains(self, x):
        x = np.asarray(x)
        return bool(
            x.shape == self.shape and np.issubdtype(x.dtype, np.integer) and np.all(x >= 0) and np.all(x < self.nvec)
        )

    __contains__ = contains


class VectorEnv:
    """n LanderEnv games; step takes n actions and returns arrays.

    Autoreset is Gymnasium's next-step mode (its vector environments' default): the step after a game's
    terminated or truncated one resets that game instead, ignoring its action, and returns its first
    observation with reward 0 and neither flag set. Game i's seeds: reset(seed=s) gives s + i, each autoreset
    the next of SplitMix64 from the last one; reset() without a seed draws them from the environment's generator.
    """

    metadata = {"render_modes": ["rgb_array"], "autoreset_mode": "NextStep"}

    def __init__(self, n, level=1, render_mode=None, max_ticks=1000, shaping=0.0):
        from . import ASSETS

        if isinstance(n, bool) or not isinstance(n, numbers.Integral) or n < 1:
            raise ValueError(f"n is a whole number of games, 1 or more, not {n!r}")
        check_options(level, render_mode, max_ticks)
        self.num_envs = int(n)
        self.render_mode = render_mode
        self.single_action_space = Discrete(len(ACTIONS))
        self.single_observation_space = observation_space(int(max_ticks))
        self.action_space = MultiDiscrete([len(ACTIONS)] * self.num_envs)
        single = self.single_observation_space
        self.observation_space = Box(
            np.broadcast_to(single.low, (self.num_envs,) + single.shape),
            np.broadcast_to(single.high, (self.num_envs,) + single.shape),
            dtype=np.float32,
        )
        self.np_random = np.random.default_rng()
        self._batch = _core.LanderBatch(self.num_envs, ASSETS, int(level), int(max_ticks), float(shaping))
        self._started = False

    def reset(self, seed=None, options=None):
        if options:
            raise ValueError("VectorEnv.reset takes no options")
        if isinstance(seed, (list, tuple)):
            if len(seed) != self.num_envs:
                raise ValueError(f"{len(seed)} seeds for {self.num_envs} games")
            seeds = [check_seed(s) for s in seed]
            if any(s is None for s in seeds):
                raise TypeError("a list of seeds holds whole numbers only")
        else:
            seed = check_seed(seed)
            if seed is not None:
                self.np_random = np.random.default_rng(seed)
                seeds = [(seed + i) % _SEED_LIMIT for i in range(self.num_envs)]
            else:
                seeds = [int(s) for s in self.np_random.integers(0, 2**63, self.num_envs)]
        obs = self._batch.reset(seeds)
        self._started = True
        return obs, self._batch.info()

    def step(self, actions):
        if not self._started:
            raise ResetNeeded("step() before reset(): call reset() first")
        a = np.asarray(actions)
        if a.shape != (self.num_envs,):
            raise ValueError(f"step takes {self.num_envs} actions, as an array of shape ({self.num_envs},), not {a.shape}")
        if a.dtype.kind not in "iu":  # whole numbers, not bool
            raise TypeError(f"actions are whole numbers 0 .. 3, not {a.dtype}")
        try:
            # the core checks every action before any game moves
            return self._batch.step_info(a)
        except IndexError:
            raise ValueError("an action is 0 (nothing), 1 (thrust), 2 (left) or 3 (right)") from None

    def render(self):
        """The n pictures, (n, 550, 500, 3) uint8, with render_mode "rgb_array"; None otherwise."""
        if self.render_mode is None:
            return None
        if not self._started:
            raise ResetNeeded("render() before reset(): call reset() first")
        return self._batch.render()

    def recording(self, i):
        """Game i's episode so far as a recorded game (tests/replay's format) with how it stands now."""
        if not self._started:
            raise ResetNeeded("no episode yet: call reset() first")
        if not 0 <= int(i) < self.num_envs:
            raise IndexError(f"no game {i} of {self.num_envs}")
        return self._batch.recording(int(i))

    def close(self):
        pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
