"""The action and observation spaces, with the attributes and methods Gymnasium's Discrete and Box have."""
import numpy as np


class Discrete:
    """The whole numbers start .. start + n - 1."""

    def __init__(self, n, start=0, seed=None):
        self.n = int(n)
        self.start = int(start)
        self.shape = ()
        self.dtype = np.dtype(np.int64)
        self.np_random = np.random.default_rng(seed)

    def seed(self, seed=None):
        self.np_random = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        return np.int64(self.start + self.np_random.integers(self.n))

    def contains(self, x):
        if isinstance(x, (bool, np.bool_)):
            return False
        if isinstance(x, (int, np.integer)):
            v = int(x)
        elif isinstance(x, np.ndarray) and x.shape == () and np.issubdtype(x.dtype, np.integer):
            v = int(x)
        else:
            return False
        return self.start <= v < self.start + self.n

    __contains__ = contains

    def __repr__(self):
        return f"Discrete({self.n})" if self.start == 0 else f"Discrete({self.n}, start={self.start})"

    def __eq__(self, other):
        return isinstance(other, Discrete) and (self.n, self.start) == (other.n, other.start)


class Box:
    """Arrays of a shape and dtype between low and high, each bound per element (infinite for none)."""

    def __init__(self, low, high, shape=None, dtype=np.float32, seed=None):
        self.dtype = np.dtype(dtype)
        if shape is None:
            shape = np.shape(low)
        self.shape = tuple(shape)
        self.low = np.broadcast_to(np.asarray(low, dtype=self.dtype), self.shape).copy()
        self.high = np.broadcast_to(np.asarray(high, dtype=self.dtype), self.shape).copy()
        if np.any(self.low > self.high):
            raise ValueError("a low bound above its high bound")
        self.np_random = np.random.default_rng(seed)

    def seed(self, seed=None):
        self.np_random = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        low_ok = np.isfinite(self.low)
        high_ok = np.isfinite(self.high)
        r = self.np_random
        out = np.empty(self.shape, dtype=np.float64)
        both = low_ok & high_ok
        out[both] = r.uniform(self.low[both], self.high[both])
        none = ~low_ok & ~high_ok
        out[none] = r.normal(size=int(none.sum()))
        only_low = low_ok & ~high_ok
        out[only_low] = self.low[only_low] + r.exponential(size=int(only_low.sum()))
        only_high = ~low_ok & high_ok
        out[only_high] = self.high[only_high] - r.exponential(size=int(only_high.sum()))
        return np.clip(out, self.low, self.high).astype(self.dtype)

    def contains(self, x):
        if not isinstance(x, np.ndarray):
            try:
                x = np.asarray(x, dtype=self.dtype)
            except (TypeError, ValueError):
                return False
        return bool(
            x.shape == self.shape
            and np.can_cast(x.dtype, self.dtype)
            and np.all(x >= self.low)
            and np.all(x <= self.high)
        )

    __contains__ = contains

    def __repr__(self):
        return f"Box({self.low}, {self.high}, {self.shape}, {self.dtype})"
