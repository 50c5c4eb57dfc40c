#pragma once
// The pictures of resources/ as pixels, decoded when the Linux build was
// made (resources/picture_pixels.cpp), so that showing them reads no picture
// format: MAINICON's largest picture, the glyphs BBOK and BBCANCEL and the
// arrows SPINUP and SPINDOWN.

#include <cstdint>
#include <string_view>
#include <vector>

struct EmbeddedPixels {
  int width = 0, height = 0;
  const uint32_t* argb = nullptr;  // 0xAARRGGBB, rows from the top, width pixels each
};

struct DecodedPicture {
  std::string_view name;  // the resource name: the file name without its extension
  EmbeddedPixels pixels;
};

const std::vector<DecodedPicture>& DecodedPictures();

/// The picture `name`; nullptr when the build decoded none of that name.
inline const EmbeddedPixels* FindDecodedPicture(std::string_view name) {
  for (const DecodedPicture& picture : DecodedPictures()) {
    if (picture.name == name) return &picture.pixels;
  }
  return nullptr;
}
