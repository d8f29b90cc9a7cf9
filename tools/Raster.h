// Colours and pixel buffers shared by every picture the asset generator draws.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

// A colour with channels from 0 to 1, used while shading before it is stored as bytes.
struct Colour {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
};

inline Colour operator+(Colour a, Colour b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Colour operator*(Colour a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}
inline Colour operator*(Colour a, Colour b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b};
}

inline double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

inline Colour Mix(Colour a, Colour b, double t) {
  return a * (1.0 - t) + b * t;
}

// Smooth 0..1 step between edge0 and edge1.
inline double Smoothstep(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

inline std::uint8_t ToByte(double v) {
  return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0));
}

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline Rgb ToRgb(Colour c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
}

// An opaque picture, stored row by row from the top.
class Image {
 public:
  Image(int width, int height)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  const Rgb& At(int x, int y) const { return pixels_[Index(x, y)]; }
  Rgb& At(int x, int y) { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Colour c) { pixels_[Index(x, y)] = ToRgb(c); }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

// A picture with transparency, as 0xAARRGGBB words row by row from the top.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

inline std::uint32_t PackArgb(double alpha, Colour c) {
  const std::uint8_t a = ToByte(alpha);
  if (a == 0) {
    return 0;
  }
  const Rgb rgb = ToRgb(c);
  return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(rgb.r) << 16) |
         (static_cast<std::uint32_t>(rgb.g) << 8) | static_cast<std::uint32_t>(rgb.b);
}

// Averages shadeAt(x, y) over an n x n grid of points inside the pixel whose top-left corner
// is (px, py): the anti-aliasing used by the smooth shapes of the art.
template <typename ShadeAt>
Colour Supersample(int px, int py, int n, ShadeAt&& shadeAt) {
  Colour sum;
  const double step = 1.0 / static_cast<double>(n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(px) + (static_cast<double>(i) + 0.5) * step;
      const double y = static_cast<double>(py) + (static_cast<double>(j) + 0.5) * step;
      sum = sum + shadeAt(x, y);
    }
  }
  return sum * (step * step);
}

}  // namespace assetgen
