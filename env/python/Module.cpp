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
#include "platform/controls/Input.h"

namespace py = pybind11;

namespace {

py::array_t<float> ObservationArray(const Observation& o) {
  py::array_t<float> a(kObservationSize);
  std::memcpy(a.mutable_data(), o.data(), sizeof o);
  return a;
}

py::array_t<std::uint8_t> PictureArray(const Lander& lander) {
  py::array_t<std::uint8_t> a({Framebuffer::kHeight, Framebuffer::kWidth, 3});
  lander.Render(a.mutable_data());
  return a;
}

py::dict StateDict(const GameState& s) {
  py::dict d;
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

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The game stepped tick by tick off screen (the orvex package's core).";
  m.attr("OBSERVATION_SIZE") = kObservationSize;
  m.attr("ACTIONS") = kLanderActions;
  m.attr("WIDTH") = Framebuffer::kWidth;
  m.attr("HEIGHT") = Framebuffer::kHeight;
  m.def("rank", &LandingRank, "The rank (1 beginner .. 6 grand master, 0 lost) of a touchdown speed.");
  m.def("rank_name", &RankName);
  m.def("picture_name", &PictureNameOfRendering,
        "The name recorded games keep this machine's text rendering's picture digest under.");

  py::class_<Lander>(m, "Lander")
      .def(py::init<std::string, int, int, double>(), py::arg("assets"), py::arg("level"), py::arg("max_ticks"),
           py::arg("shaping"))
      .def("reset", &Lander::Reset, py::arg("seed"), py::arg("draws") = std::vector<double>{})
      .def("step",
           [](Lander& l, int action) {
             const StepResult r = l.Step(action);
             return py::make_tuple(ObservationArray(r.observation), r.reward, r.terminated, r.truncated);
           })
      .def("observe", [](const Lander& l) { return ObservationArray(l.Observe()); })
      .def("render", &PictureArray)
      .def("digest", [](const Lander& l) { return PictureDigest(l.Picture()); })
      .def("state", [](const Lander& l) { return StateDict(l.State()); })
      .def("script", &Lander::Script)
      .def_property_readonly("started", &Lander::Started)
      .def_property_readonly("done", &Lander::Done)
      .def_property_readonly("ticks", &Lander::Ticks)
      .def_property_readonly("seed", &Lander::Seed);

  py::class_<HeadlessGame>(m, "Game", "The bare game window off screen, for playing recorded games' events.")
      .def(py::init([](const std::string& assets, std::optional<std::uint64_t> seed, std::vector<double> draws) {
             return std::make_unique<HeadlessGame>(assets, seed, std::deque<double>(draws.begin(), draws.end()));
           }),
           py::arg("assets"), py::arg("seed") = py::none(), py::arg("draws") = std::vector<double>{})
      .def("paint", &HeadlessGame::Paint)
      .def("key", [](HeadlessGame& g, const std::string& name) { g.Key(KeyCode(name)); })
      .def("tick", &HeadlessGame::Tick)
      .def("state", [](const HeadlessGame& g) { return StateDict(g.State()); })
      .def("digest", [](const HeadlessGame& g) { return PictureDigest(g.Picture()); });
}
