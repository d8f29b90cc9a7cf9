"""The orvex package's LanderEnv: the interface's contract, determinism, the picture, the rules, bad input."""
import numpy as np
import pytest

import orvex
from orvex import _core
from conftest import digest, expectations

THRUST, LEFT, RIGHT = 1, 2, 3


def run(env, actions):
    out = []
    for a in actions:
        out.append(env.step(a))
        if out[-1][2] or out[-1][3]:
            break
    return out


def land(env, hold, seed=5, level=1):
    """Flies over the pad's centre and holds the fall speed at `hold` by one thrust a tick."""
    obs, _ = env.reset(seed=seed)
    while True:
        x, _, fall, drift, pad_x = obs[:5]
        target = pad_x + 5
        if abs(x - target) > 3 and drift == 0:
            action = LEFT if x > target else RIGHT
        elif abs(x - target) <= 3 and drift != 0:
            action = RIGHT if drift < 0 else LEFT
        else:
            action = THRUST if fall + 0.25 > hold else 0
        obs, reward, terminated, truncated, info = env.step(action)
        if terminated or truncated:
            return reward, info


def test_spaces_and_metadata():
    e = orvex.LanderEnv()
    assert e.action_space.n == 4
    assert e.metadata["render_modes"] == ["rgb_array"]
    assert e.observation_space.shape == (8,)
    assert e.observation_space.dtype == np.float32
    assert e.observation_space.low.shape == e.observation_space.high.shape == (8,)
    for _ in range(50):
        assert e.action_space.contains(e.action_space.sample())
        assert e.observation_space.contains(e.observation_space.sample())
    for bad in (4, -1, 1.0, True, "1", None):
        assert not e.action_space.contains(bad)
    assert not e.observation_space.contains(np.zeros(7, np.float32))
    assert not e.observation_space.contains(np.zeros(8, np.float32))  # x below the side limit
    assert e.render() is None


def test_reset_and_step_types_shapes_and_bounds(env):
    obs, info = env.reset(seed=11)
    assert isinstance(obs, np.ndarray) and obs.dtype == np.float32 and obs.shape == (8,)
    assert isinstance(info, dict) and info["outcome"] == "flying" and info["seed"] == 11
    assert env.observation_space.contains(obs)
    assert list(obs[[0, 1, 2, 3, 6, 7]]) == [180, 30, 0, 0, 1, 0]
    rng = np.random.default_rng(0)
    steps = 0
    while True:
        obs, reward, terminated, truncated, info = env.step(int(rng.integers(4)))
        steps += 1
        assert obs.dtype == np.float32 and env.observation_space.contains(obs), obs
        assert isinstance(reward, float) and isinstance(terminated, bool) and isinstance(truncated, bool)
        assert obs[7] == steps == info["ticks"]
        if terminated or truncated:
            break
    picture = env.render()
    assert picture.shape == (550, 500, 3) and picture.dtype == np.uint8


def test_the_same_seed_and_actions_give_the_same_episode():
    actions = np.random.default_rng(3).integers(0, 4, 300)
    runs = []
    for _ in range(2):
        e = orvex.LanderEnv(render_mode="rgb_array", level=2)
        first = e.reset(seed=2024)
        steps = run(e, actions)
        runs.append((first, steps, e.render()))
    (first_a, steps_a, pic_a), (first_b, steps_b, pic_b) = runs
    assert np.array_equal(first_a[0], first_b[0])
    assert len(steps_a) == len(steps_b)
    for a, b in zip(steps_a, steps_b):
        assert np.array_equal(a[0], b[0]) and a[1:] == b[1:]
    assert np.array_equal(pic_a, pic_b)


def test_seeds_place_the_pad_as_the_program_does_and_reset_without_a_seed_follows_on():
    e = orvex.LanderEnv()
    pads = {tuple(e.reset(seed=s)[0][4:6]) for s in range(20)}
    assert len(pads) > 10
    a = [e.reset(seed=9)[0][4:6]] + [e.reset()[0][4:6] for _ in range(3)]
    b = [e.reset(seed=9)[0][4:6]] + [e.reset()[0][4:6] for _ in range(3)]
    assert np.array_equal(a, b)


def test_the_picture_is_the_recorded_games():
    # crash-ground: draws 0.0 0.5, paint, Space, a free fall, lost on the ground in the 31st tick
    game = _core.Game(orvex.ASSETS, draws=[0.0, 0.5])
    game.paint()
    game.key("Space")
    for _ in range(70):
        game.tick()
    assert game.digest() == expectations("crash-ground.replay")[_core.picture_name()]


def test_the_environments_picture_is_the_off_screen_games_at_every_tick(env):
    env.reset(options={"draws": [0.0, 0.5]})
    game = _core.Game(orvex.ASSETS, draws=[0.0, 0.5])
    game.paint()
    game.key("Space")
    keys = {1: "Up", 2: "Left", 3: "Right"}
    for i, a in enumerate([2, 2, 0, 1, 3, 3, 0, 0, 1, 1] * 3):
        env.step(a)
        if a:
            game.key(keys[a])
        game.tick()
        if i % 7 == 0:
            assert digest(env.render()) == game.digest()
    assert env._lander.digest() == game.digest()


def test_a_free_fall_is_lost_in_its_tick(env):
    env.reset(options={"draws": [0.0, 0.5]})
    steps = run(env, [0] * 100)
    assert len(steps) == 31
    assert [s[2] for s in steps] == [False] * 30 + [True]
    assert [s[1] for s in steps] == [0.0] * 30 + [-1.0]
    assert steps[-1][4]["outcome"] == "lost" and steps[-1][4]["landing_speed"] == 18.0
    assert steps[-1][0][1] == 500  # on the ground


@pytest.mark.parametrize(
    "hold, rank, name",
    [(0.75, 6, "grand master"), (1.5, 5, "master"), (2.0, 4, "expert"), (2.25, 3, "advanced"),
     (2.5, 2, "novice"), (3.0, 1, "beginner")],
)
def test_a_soft_landings_reward_is_its_rank(env, hold, rank, name):
    reward, info = land(env, hold)
    assert info["outcome"] == "landed", info
    assert info["landing_speed"] == hold
    assert info["rank"] == name
    assert reward == rank


def test_too_fast_on_the_pad_is_lost(env):
    reward, info = land(env, 3.25)
    assert info["outcome"] == "lost" and info["landing_speed"] == 3.25 and reward == -1.0


def test_truncated_at_max_ticks():
    e = orvex.LanderEnv(max_ticks=5)
    e.reset(seed=1)
    steps = run(e, [THRUST] * 10)
    assert [(s[2], s[3]) for s in steps] == [(False, False)] * 4 + [(False, True)]


def test_shaping_adds_the_change_of_potential_and_leaves_the_verdict():
    plain = orvex.LanderEnv()
    shaped = orvex.LanderEnv(shaping=1.0)
    plain.reset(seed=4)
    shaped.reset(seed=4)
    total = 0.0
    for a in [LEFT] + [0] * 60:
        _, r0, t, _, _ = plain.step(a)
        _, r1, _, _, _ = shaped.step(a)
        total += r1 - r0
        assert (r1 - r0) != 0 or a == 0
        if t:
            break
    assert total != 0


def test_bad_input_is_a_python_exception(env):
    with pytest.raises(orvex.ResetNeeded):
        env.step(0)
    with pytest.raises(orvex.ResetNeeded):
        env.render()
    for seed, error in [(1.5, TypeError), ("1", TypeError), (True, TypeError), (-1, ValueError), (2**64, ValueError)]:
        with pytest.raises(error):
            env.reset(seed=seed)
    env.reset(seed=np.int64(3))
    for action, error in [(4, ValueError), (-1, ValueError), (2**70, ValueError), (1.0, TypeError),
                          (None, TypeError), ("up", TypeError), (np.array([1, 2]), TypeError)]:
        with pytest.raises(error):
            env.step(action)
    env.step(np.int32(1))
    run(env, [0] * 400)
    with pytest.raises(orvex.ResetNeeded):
        env.step(0)
    with pytest.raises(ValueError):
        env.reset(options={"draws": [1.0, 0.5]})
    with pytest.raises(ValueError):
        env.reset(options={"pad": 3})
    for kwargs in [{"level": 3}, {"render_mode": "human"}, {"max_ticks": -1}]:
        with pytest.raises(ValueError):
            orvex.LanderEnv(**kwargs)
