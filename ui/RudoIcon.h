// The program's icon, compiled into it.
#pragma once

#include <cstdint>
#include <span>

std::span<const std::uint32_t> RudoIconPixels();
int RudoIconSize();
