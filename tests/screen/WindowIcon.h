// The icons a window shows (its _NET_WM_ICON property, as an X window manager and a taskbar read it) and how
// they differ from the icon pictures a package ships.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // row by row from the top, 0xAARRGGBB, not premultiplied
};

// The pictures of a _NET_WM_ICON property's values: for each, its width, its height, then width x height
// pixels, one picture after another. Throws std::runtime_error when a size is not positive or the values end
// inside a picture.
std::vector<IconPicture> IconsOfProperty(const std::vector<unsigned long>& values);
// A PNG file as an icon picture, with its transparency; throws std::runtime_error naming the file when it
// cannot be read.
IconPicture ReadIconPng(const std::string& path);
// What differs between the icons shown and those shipped, one sentence each; empty when the window shows
// exactly the shipped sizes (each may be shown more than once) and each shown picture has the pixels of the
// shipped one of its size. Two pixels that are both wholly transparent are the same whatever their colours.
std::vector<std::string> IconDifferences(const std::vector<IconPicture>& shown,
                                         const std::vector<IconPicture>& shipped);
