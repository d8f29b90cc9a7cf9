"""One landing game as a Gymnasium-style environment (docs/python.md)."""
import numbers

import numpy as np

from . import _core
from .spaces import Box, Discrete

NOTHING, THRUST, LEFT, RIGHT = 0, 1, 2, 3
ACTIONS = ("nothing", "thrust", "left", "right")
OBSERVATION = ("ship_x", "ship_y", "vertical_speed", "drift", "pad_x", "pad_y", "level", "ticks")
_SEED_LIMIT = 2**64


# step() before the first reset() or after the episode ended: a RuntimeError, raised by the core itself.
ResetNeeded = _core.ResetNeeded


def _assets():
    from . import ASSETS

    return ASSETS


def check_seed(seed):
    """The seed as an int (None stays None); TypeError or ValueError otherwise."""
    if seed is None:
        return None
    if isinstance(seed, (bool, np.bool_)) or not isinstance(seed, numbers.Integral):
        raise TypeError(f"seed must be an int or None, not {type(seed).__name__}")
    seed = int(seed)
    if not 0 <= seed < _SEED_LIMIT:
        raise ValueError(f"seed must be from 0 to 2**64 - 1, not {seed}")
    return seed


def check_action(action):
    """The action as an int 0 .. 3; TypeError or ValueError otherwise."""
    if isinstance(action, np.ndarray) and action.shape == ():
        action = action.item()
    if isinstance(action, (bool, np.bool_)) or not isinstance(action, numbers.Integral):
        raise TypeError(f"an action is an int 0 .. 3, not {type(action).__name__}")
    action = int(action)
    if not 0 <= action < len(ACTIONS):
        raise ValueError(f"an action is 0 (nothing), 1 (thrust), 2 (left) or 3 (right), not {action}")
    return action


def observation_space(max_ticks):
    inf = np.inf
    ticks = max_ticks if max_ticks else np.finfo(np.float32).max
    low = np.array([6, 0, -inf, -0.5, 20, 430, 1, 0], dtype=np.float32)
    high = np.array([442, 550, inf, 0.5, 409, 509, 2, ticks], dtype=np.float32)
    return Box(low, high, dtype=np.float32)


def check_options(level, render_mode, max_ticks):
    """Raises ValueError for a level, render mode or tick limit an environment does not take."""
    if render_mode not in (None, "rgb_array"):
        raise ValueError(f"render_mode is None or 'rgb_array', not {render_mode!r}")
    if isinstance(level, bool) or level not in (1, 2):
        raise ValueError(f"level is 1 or 2, not {level!r}")
    if isinstance(max_ticks, bool) or not isinstance(max_ticks, numbers.Integral) or max_ticks < 0:
        raise ValueError(f"max_ticks is a whole number, 0 for no limit, not {max_ticks!r}")


class LanderEnv:
    """The game a player plays, one action a tick.

    reset() starts a game as a player does: the window shown, the level chosen, Space. Each step() presses
    the action's key once (nothing, Up, Left, Right) and runs one tick of the game's timer.
    """

    metadata = {"render_modes": ["rgb_array"], "render_fps": 1000 / 60}

    def __init__(self, level=1, render_mode=None, max_ticks=1000, shaping=0.0):
        check_options(level, render_mode, max_ticks)
        self.level = int(level)
        self.max_ticks = int(max_ticks)
        self.shaping = float(shaping)
        self.render_mode = render_mode
        self.action_space = Discrete(len(ACTIONS))
        self.observation_space = observation_space(self.max_ticks)
        self.reward_range = (-1.0, 6.0) if self.shaping == 0 else (-np.inf, np.inf)
        self.np_random = np.random.default_rng()
        self._lander = _core.Lander(_assets(), self.level, self.max_ticks, self.shaping)
        self._closed = False

    @property
    def unwrapped(self):
        return self

    def reset(self, seed=None, options=None):
        """A new game: with `seed`, its pads drawn as ORVEX_RANDOM_SEED=seed draws them; without, from the
        environment's own generator. options={"draws": [x, y]} places the first pad as a recorded game's
        draws line does (x, y from 0 up to 1)."""
        seed = check_seed(seed)
        draws = []
        if options is not None:
            if not isinstance(options, dict):
                raise TypeError("options is a dict or None")
            unknown = set(options) - {"draws"}
            if unknown:
                raise ValueError(f"unknown options: {sorted(unknown)}")
            draws = [float(d) for d in options.get("draws", [])]
        if seed is not None:
            self.np_random = np.random.default_rng(seed)
        else:
            seed = int(self.np_random.integers(0, 2**63))
        self._lander.reset(seed, draws)
        return self._lander.observe(), self._lander.info()

    def step(self, action):
        if type(action) is not int or not 0 <= action < 4:
            action = check_action(action)
        return self._lander.step_info(action)  # ResetNeeded before a reset or after the end

    def render(self):
        """The window's picture now, 550 rows of 500 RGB pixels (render_mode "rgb_array"; None otherwise)."""
        if self.render_mode is None:
            return None
        if not self._lander.started:
            raise ResetNeeded("render() before reset(): call reset() first")
        return self._lander.render()

    def recording(self):
        """The episode so far as a recorded game (tests/replay's format): its script, then how the game
        stands now as expectations, which orvex_replay checks (the picture's under this machine's rendering)."""
        if not self._lander.started:
            raise ResetNeeded("no episode yet: call reset() first")
        return self._lander.recording()

    def save_recording(self, path, comment=None):
        """Writes recording() to a file, with a comment line first when given."""
        text = self.recording()
        if comment:
            text = "".join(f"# {line}\n" for line in str(comment).splitlines()) + text
        with open(path, "w") as f:
            f.write(text)

    def close(self):
        self._closed = True

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
