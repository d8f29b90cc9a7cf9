// The Python module orvex._core: the landing episode and the headless game stepped from Python.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "env/Lander.h"
#include "env/LanderBatch.h"
#include "platform/controls/Input.h"

namespace py = pybind11;

namespace {

// Turns single episodes, batches and the bare game window into Python classes, and their results
// into numpy arrays, tuples and dicts. A step runs in C++ first, and its result is then copied
// into new arrays or, for a batch, written straight into them. The info dicts are read from the
// games afterwards, so they describe the state the step left. C++ exceptions cross into Python
// through pybind11's translators, with one added here for stepping an episode that is not running.
py::array_t<float> ObservationArray(const Observation& o) {
  py::array_t<float> a(kObservationSize);
  std::memcpy(a.mutable_data(), o.data(), sizeof o);
  return a;
}

// The array is row-major with the shape rows, columns, colour, which is the order Render writes,
// so it fills the array in place: 550 * 500 * 3 = 825000 bytes.
py::array_t<std::uint8_t> PictureArray(const Lander& lander) {
  py::array_t<std::uint8_t> a({Framebuffer::kHeight, Framebuffer::kWidth, 3});
  lander.Render(a.mutable_data());
  return a;
}

py::dict StateDict(const GameState& s) {
  py::dict d;
  // The braces give pybind11 a plain int, so Python gets a number even from a narrow field; a char
  // type passed as it is would become a one-character str.
  d["Outcome"] = int{s.Outcome};
  d["VertDir"] = int{s.VertDir};
  d["HorzDir"] = int{s.HorzDir};
  d["Level"] = int{s.Level};
  d["AwaitingStart"] = s.AwaitingStart;
  d["Score"] = s.Score;
  d["ShipX"] = s.ShipX;
  d["ShipY"] = s.ShipY;
  d["BlastTick"] = s.BlastTick;
  d["GroundY"] = s.GroundY;
  d["PadX"] = s.PadX;
  d["PadY"] = s.PadY;
  d["VertSpeed"] = s.VertSpeed;
  d["HorzSpeed"] = s.HorzSpeed;
  d["LandingSpeed"] = s.LandingSpeed;
  return d;
}

// Names are matched exactly, case included. Letter and digit keys have their ASCII code as key
// code, so "S" gives 0x53 from its own first character. An unknown name throws
// std::invalid_argument, which Python sees as ValueError.
std::uint16_t KeyCode(const std::string& name) {
  if (name == "Space") return VK_SPACE;
  if (name == "Up") return VK_UP;
  if (name == "Left") return VK_LEFT;
  if (name == "Right") return VK_RIGHT;
  if (name == "PageUp") return VK_PRIOR;
  if (name == "PageDown") return VK_NEXT;
  if (name == "S" || name == "1" || name == "2") return static_cast<std::uint16_t>(name[0]);
  throw std::invalid_argument("no such key: " + name);
}

// The info dict's keys and the values it repeats, made once (never freed, as the module is never unloaded).
struct InfoWords {
  py::str outcome{"outcome"}, landingSpeed{"landing_speed"}, rank{"rank"}, score{"score"}, ticks{"ticks"},
      seed{"seed"};
  // Indexed by Outcome: 0, 1, 2.
  py::str outcomes[3] = {py::str("flying"), py::str("lost"), py::str("landed")};
  py::str ranks[7];
  InfoWords() {
    for (int r = 0; r < 7; ++r) ranks[r] = py::str(RankName(r));
  }
};

// The first call makes Python strings, so it must hold the GIL, as calls from Python do. A plain
// static object would be destroyed at process exit and drop its references when the interpreter
// may already be gone.
const InfoWords& Words() {
  static const InfoWords* const words = new InfoWords();
  return *words;
}

// The step's info, as LanderEnv documents it.
py::dict Info(const Lander& l) {
  const InfoWords& w = Words();
  const GameState& s = l.State();
  // A rank exists only for Outcome 2; 0 stands for none here and becomes None below.
  const int rank = s.Outcome == 2 ? LandingRank(s.LandingSpeed) : 0;
  py::dict d;
  // An Outcome above 2 falls back to "flying" and does not index past the three words.
  d[w.outcome] = w.outcomes[s.Outcome <= 2 ? s.Outcome : 0];
  // None while Outcome is 0, so a game still in flight reports no landing speed. Both arms have to
  // meet in py::object, as a float and None share no other type.
  d[w.landingSpeed] = s.Outcome ? py::object(py::float_(s.LandingSpeed)) : py::none();
  d[w.rank] = rank ? py::object(w.ranks[rank]) : py::none();
  d[w.score] = s.Outcome ? py::object(py::int_(s.Score)) : py::none();
  d[w.ticks] = py::int_(l.Ticks());
  // None when the episode was reset without a seed.
  d[w.seed] = l.Seed() ? py::object(py::int_(*l.Seed())) : py::none();
  return d;
}

using Actions = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// Steps every game of the batch: (observations, rewards, terminated, truncated) as arrays.
py::tuple BatchStep(LanderBatch& b, const Actions& actions) {
  // LanderBatch::Step reads one action per game from a bare pointer, so the length has to be
  // checked here. The dimension comes first because shape(0) throws an error of its own for a 0-d
  // array.
  if (actions.ndim() != 1 || actions.shape(0) != b.Size())
    throw std::invalid_argument("step takes one action for each game, as an array of shape (n,)");
  const auto n = static_cast<py::ssize_t>(b.Size());
  // These arrays start uninitialised; Step fills a row or an element for every game, and if it
  // throws they are dropped and never reach Python.
  py::array_t<float> obs({n, static_cast<py::ssize_t>(kObservationSize)});
  py::array_t<double> rewards(n);
  py::array_t<bool> terminated(n);
  py::array_t<bool> truncated(n);
  b.Step(actions.data(), obs.mutable_data(), rewards.mutable_data(), terminated.mutable_data(),
         truncated.mutable_data());
  return py::make_tuple(obs, rewards, terminated, truncated);
}

// The vector environment's info: one array per key, of the games as they stand.
py::dict BatchInfo(const LanderBatch& b) {
  const InfoWords& w = Words();
  const auto n = static_cast<py::ssize_t>(b.Size());
  py::array_t<std::int8_t> outcome(n);
  py::array_t<double> speed(n);
  py::array_t<std::int32_t> ticks(n);
  py::array_t<std::uint64_t> seeds(n);
  std::int8_t* o = outcome.mutable_data();
  double* v = speed.mutable_data();
  std::int32_t* t = ticks.mutable_data();
  std::uint64_t* e = seeds.mutable_data();
  for (int i = 0; i < b.Size(); ++i) {
    const Lander& l = b.At(i);
    const GameState& s = l.State();
    // Here the outcome stays a number, unlike the word Info gives. The speed is copied even while
    // Outcome is 0, so a reader must look at the outcome before using it.
    o[i] = static_cast<std::int8_t>(s.Outcome);
    v[i] = s.LandingSpeed;
    t[i] = l.Ticks();
    // After an autoreset this is already the seed of the new episode, not of the one that ended.
    e[i] = b.SeedOf(i);
  }
  py::dict d;
  d[w.outcome] = outcome;
  d[w.landingSpeed] = speed;
  d[w.ticks] = ticks;
  d[w.seed] = seeds;
  return d;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The game stepped tick by tick off screen (the orvex package's core).";
  // orvex.ResetNeeded: a RuntimeError, raised for EpisodeNotRunning.
  static PyObject* const resetNeeded = PyErr_NewExceptionWithDoc(
      "orvex.ResetNeeded", "step() before the first reset() or after the episode ended.", PyExc_RuntimeError,
      nullptr);
  // Null means Python has already set an error; throwing it makes the import fail with that error.
  if (!resetNeeded) throw py::error_already_set();
  // The attribute takes its own reference, while the static pointer keeps the one from creation,
  // so the translator's type lives on even if Python deletes the attribute.
  m.attr("ResetNeeded") = py::handle(resetNeeded);
  // pybind11 tries later translators first, so this one sees EpisodeNotRunning before the general
  // handling of std::exception. Any other exception leaves the lambda by the rethrow and goes to
  // the next translator: std::out_of_range from a bad action ends as IndexError. The lambda must
  // capture nothing, which is why resetNeeded is static.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const EpisodeNotRunning& e) {
      PyErr_SetString(resetNeeded, e.what());
    }
  });
  m.attr("OBSERVATION_SIZE") = kObservationSize;
  m.attr("ACTIONS") = kLanderActions;
  m.attr("WIDTH") = Framebuffer::kWidth;
  m.attr("HEIGHT") = Framebuffer::kHeight;
  m.def("rank", &LandingRank, "The rank (1 beginner .. 6 grand master, 0 lost) of a touchdown speed.");
  m.def("rank_name", &RankName);
  m.def("picture_name", &PictureNameOfRendering,
        "The name recorded games keep this machine's text rendering's picture digest under.");

  // seed has no default, so Python must pass a number or None to reset.
  py::class_<Lander>(m, "Lander")
      .def(py::init<std::string, int, int, double>(), py::arg("assets"), py::arg("level"), py::arg("max_ticks"),
           py::arg("shaping"))
      .def("reset", &Lander::Reset, py::arg("seed"), py::arg("draws") = std::vector<double>{})
      .def("step",
           [](Lander& l, int action) {
             const StepResult r = l.Step(action);
             return py::make_tuple(ObservationArray(r.observation), r.reward, r.terminated, r.truncated);
           })
      .def("step_info",
           [](Lander& l, int action) {
             // Stepped in a statement of its own, because the order in which make_tuple's
             // arguments are evaluated is unspecified and Info must see the state after the step.
             const StepResult r = l.Step(action);
             return py::make_tuple(ObservationArray(r.observation), r.reward, r.terminated, r.truncated, Info(l));
           })
      .def("info", &Info)
      .def("observe", [](const Lander& l) { return ObservationArray(l.Observe()); })
      .def("render", &PictureArray)
      .def("digest", [](const Lander& l) { return PictureDigest(l.Picture()); })
      .def("state", [](const Lander& l) { return StateDict(l.State()); })
      .def("script", &Lander::Script)
      .def("recording", &Lander::Recording)
      .def_property_readonly("started", &Lander::Started)
      .def_property_readonly("done", &Lander::Done)
      .def_property_readonly("ticks", &Lander::Ticks)
      .def_property_readonly("seed", &Lander::Seed);

  py::class_<LanderBatch>(m, "LanderBatch")
      .def(py::init<int, std::string, int, int, double>(), py::arg("n"), py::arg("assets"), py::arg("level"),
           py::arg("max_ticks"), py::arg("shaping"))
      .def_property_readonly("n", &LanderBatch::Size)
      .def("reset",
           [](LanderBatch& b, const std::vector<std::uint64_t>& seeds) {
             // One row of kObservationSize floats per game; a wrong number of seeds throws before
             // anything is written.
             py::array_t<float> obs({b.Size(), kObservationSize});
             b.Reset(seeds, obs.mutable_data());
             return obs;
           })
      .def("step", [](LanderBatch& b, Actions actions) { return BatchStep(b, actions); })
      .def("step_info",
           [](LanderBatch& b, Actions actions) {
             // The batch moves first, then BatchInfo reads it, so a game just restarted shows its
             // new episode.
             py::tuple r = BatchStep(b, actions);
             return py::make_tuple(r[0], r[1], r[2], r[3], BatchInfo(b));
           })
      .def("info", &BatchInfo)
      .def("render",
           [](const LanderBatch& b) {
             py::array_t<std::uint8_t> a({b.Size(), Framebuffer::kHeight, Framebuffer::kWidth, 3});
             // Bytes in one picture, 825000, so game 2 starts at byte 1650000. Kept in
             // std::size_t, as an int offset would overflow from game 2604 on.
             const std::size_t one = static_cast<std::size_t>(Framebuffer::kHeight) * Framebuffer::kWidth * 3;
             for (int i = 0; i < b.Size(); ++i) b.At(i).Render(a.mutable_data() + one * static_cast<std::size_t>(i));
             return a;
           })
      .def("recording", [](const LanderBatch& b, int i) { return b.At(i).Recording(); })
      .def_static("next_seed", &LanderBatch::NextSeed);

  py::class_<HeadlessGame>(m, "Game", "The bare game window off screen, for playing recorded games' events.")
      .def(py::init([](const std::string& assets, std::optional<std::uint64_t> seed, std::vector<double> draws) {
             // HeadlessGame cannot be copied, so the factory hands Python a unique_ptr. The draws
             // arrive as a vector and are copied into the deque the constructor takes.
             return std::make_unique<HeadlessGame>(assets, seed, std::deque<double>(draws.begin(), draws.end()));
           }),
           py::arg("assets"), py::arg("seed") = py::none(), py::arg("draws") = std::vector<double>{})
      .def("paint", &HeadlessGame::Paint)
      .def("key", [](HeadlessGame& g, const std::string& name) { g.Key(KeyCode(name)); })
      .def("tick", &HeadlessGame::Tick)
      .def("state", [](const HeadlessGame& g) { return StateDict(g.State()); })
      .def("digest", [](const HeadlessGame& g) { return PictureDigest(g.Picture()); });
}
