"""Orvex, the landing game, as an environment for learning agents (the Gymnasium interface, without gymnasium).

orvex.LanderEnv is one game; orvex.VectorEnv steps several in one call. docs/python.md describes both.
"""
import os as _os

from . import _core
from .env import LanderEnv, ResetNeeded
from .spaces import Box, Discrete
from .vector import MultiDiscrete, VectorEnv

__all__ = ["LanderEnv", "VectorEnv", "ResetNeeded", "Box", "Discrete", "MultiDiscrete", "ASSETS"]

from ._assets import ASSETS_DIR as _BUILT_FOR

# The game's pictures: ORVEX_ASSETS when set, else the folder the package was built for.
ASSETS = _os.environ.get("ORVEX_ASSETS") or _BUILT_FOR
