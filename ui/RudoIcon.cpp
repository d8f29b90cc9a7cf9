// The icon's pixels, as the asset generator wrote them.
#include "ui/RudoIcon.h"

namespace {
#include "ui/RudoIcon.inc"
}

std::span<const std::uint32_t> RudoIconPixels() {
  return kRudoIconPixels;
}

int RudoIconSize() {
  return kRudoIconSize;
}
