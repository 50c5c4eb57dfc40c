#pragma once
// The icon MAINICON as pixels, decoded when the Linux build was made
// (resources/icon_pixels.cpp), so that showing it reads no picture format.

#include <cstdint>

struct EmbeddedPixels {
  int width = 0, height = 0;
  const uint32_t* argb = nullptr;  // 0xAARRGGBB, rows from the top, width pixels each
};

/// MAINICON's largest picture.
const EmbeddedPixels& MainIconPixels();
