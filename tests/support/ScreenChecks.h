// The checks a test makes of a picture of the drawing area, written as words over the screen map's regions,
// one language for the C++ tests, the recorded games' "screen" lines and the checker that the real-window,
// browser and Wine tests call (orvex_screen):
//   yellow:REGION         some pixel of the region is yellow        no-yellow:REGION   none is
//   all-yellow:REGION     every pixel is yellow (a frame line)
//   box-paper:REGION      more than 1000 pixels are the error box's paper (240,240,240): the box lies over it
//   no-box-paper:REGION   none is
//   ink:REGION            some pixel is not black                   no-ink:REGION      all are black
//   bitmap:REGION=FILE    the bitmap FILE is shown there, every pixel copied (FILE beside the game's
//                         pictures unless it is a path); the region has the bitmap's size
//   bitmap-in:REGION=FILE the bitmap is shown, every pixel copied, at some place wholly inside the region
//   text:REGION:POINTS=TEXT  TEXT drawn at the region's top-left at POINTS, cell for cell, as the canvas
//   draws
//                         it alone (blanks included)
//   same:REGION=REF       the region is as in the reference picture REF     differs:REGION=REF  it is not
//   picture=REF           the whole area is as in REF
// A reference is a picture file of the drawing area, or whatever the caller's resolver makes of the name (the
// checker plays a recorded game's script to its end).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/drawing/Framebuffer.h"

struct CheckOutcome {
  bool holds = false;
  std::string
      seen;  // what the check saw, said for a person: "12 yellow pixels", "3 pixels differ, first ..."
};

// Gives the picture a reference names; throws std::runtime_error when it cannot.
using ReferenceResolver = std::function<Framebuffer(const std::string& name)>;

struct ScreenChecker {
  // Where bitmap checks find the game's pictures.
  std::string assets = ORVEX_ASSETS_DIR;
  // Reads references; by default as picture files (ReadArea).
  ReferenceResolver reference;

  // Evaluates one check on the picture; throws std::runtime_error for a check that makes no sense (an unknown
  // word or region, a bitmap of another size than its region, a reference that cannot be had).
  CheckOutcome Check(const Framebuffer& picture, const std::string& check) const;
  // The checks that do not hold, each as "CHECK: what it saw"; empty when all hold.
  std::vector<std::string> Failing(const Framebuffer& picture, const std::vector<std::string>& checks) const;
};

// How two pictures differ: the count of differing pixels, the first one, and the screen map's regions that
// hold a difference ("equal" when none does).
std::string DescribeDifference(const Framebuffer& now, const Framebuffer& reference);
