// A build tool of the Linux build: decodes the largest picture of an .ico
// file into 32-bit ARGB pixels and writes them as a C++ source that defines
// MainIconPixels() (toolkit/embedded_pixels.h), so that the program shows
// its icon without decoding it at run time. Reads the pictures the icon
// format stores as device-independent bitmaps: 1, 4 and 8 bits per pixel
// with a palette, 24 and 32 bits per pixel; pixels the AND mask marks are
// transparent, and a 32-bit picture with alpha values uses those instead.
//   icon_pixels ICON-FILE OUTPUT-FILE

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

uint32_t Little(const std::string& data, size_t at, int bytes) {
  if (at + bytes > data.size()) throw std::runtime_error("the icon file ends early");
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
  return value;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // rows from the top
};

// The bit-`bits` value of pixel `x` in a row that starts at `row`.
uint32_t PixelBits(const std::string& data, size_t row, int x, int bits) {
  size_t bit = static_cast<size_t>(x) * bits;
  uint32_t byte = Little(data, row + bit / 8, 1);
  return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

Picture DecodeBitmap(const std::string& data, size_t at) {
  const uint32_t header_size = Little(data, at, 4);
  Picture picture;
  picture.width = static_cast<int32_t>(Little(data, at + 4, 4));
  picture.height = static_cast<int32_t>(Little(data, at + 8, 4)) / 2;  // the mask's rows too
  const int bits = static_cast<int>(Little(data, at + 14, 2));
  const uint32_t compression = Little(data, at + 16, 4);
  uint32_t colours = Little(data, at + 32, 4);
  if (picture.width <= 0 || picture.height <= 0 || compression != 0) {
    throw std::runtime_error("an icon picture of a kind this tool does not read");
  }
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  if (bits > 8) colours = 0;
  const size_t palette = at + header_size;
  const size_t pixels = palette + 4 * colours;
  const size_t stride = ((static_cast<size_t>(picture.width) * bits + 31) / 32) * 4;
  const size_t mask = pixels + stride * picture.height;
  const size_t mask_stride = ((static_cast<size_t>(picture.width) + 31) / 32) * 4;

  bool has_alpha = false;
  picture.argb.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const size_t row = pixels + stride * (picture.height - 1 - y);  // bottom-up
    for (int x = 0; x < picture.width; ++x) {
      uint32_t argb;
      if (bits <= 8) {
        uint32_t index = PixelBits(data, row, x, bits);
        if (index >= colours) throw std::runtime_error("a pixel outside the palette");
        argb = 0xFF000000u | (Little(data, palette + 4 * index, 4) & 0xFFFFFFu);
      } else if (bits == 24) {
        argb = 0xFF000000u | Little(data, row + 3 * x, 3);
      } else if (bits == 32) {
        argb = Little(data, row + 4 * x, 4);
        has_alpha = has_alpha || (argb >> 24) != 0;
      } else {
        throw std::runtime_error("an icon picture of " + std::to_string(bits) + " bits per pixel");
      }
      picture.argb[static_cast<size_t>(y) * picture.width + x] = argb;
    }
  }
  for (int y = 0; !has_alpha && y < picture.height; ++y) {
    const size_t row = mask + mask_stride * (picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      uint32_t& argb = picture.argb[static_cast<size_t>(y) * picture.width + x];
      if (PixelBits(data, row, x, 1)) {
        argb = 0;
      } else {
        argb |= 0xFF000000u;
      }
    }
  }
  return picture;
}

// The icon's largest picture (by area, then by depth).
Picture DecodeIcon(const std::string& data) {
  if (Little(data, 0, 2) != 0 || Little(data, 2, 2) != 1) throw std::runtime_error("not an icon");
  const uint32_t count = Little(data, 4, 2);
  size_t best = 0;
  uint64_t best_rank = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    uint32_t width = Little(data, entry, 1), height = Little(data, entry + 1, 1);
    uint64_t area = static_cast<uint64_t>(width ? width : 256) * (height ? height : 256);
    uint64_t rank = area << 8 | Little(data, entry + 6, 2);
    if (rank > best_rank) {
      best_rank = rank;
      best = Little(data, entry + 12, 4);
    }
  }
  if (best == 0) throw std::runtime_error("an icon without pictures");
  if (data.compare(best, 4, "\x89PNG") == 0) throw std::runtime_error("a PNG icon picture");
  return DecodeBitmap(data, best);
}

std::string Source(const Picture& picture) {
  std::ostringstream out;
  out << "// Generated from MAINICON.ico by resources/icon_pixels.cpp.\n"
      << "#include \"toolkit/embedded_pixels.h\"\n\nnamespace {\n"
      << "const uint32_t kPixels[] = {";
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s0x%08X,", i % 8 == 0 ? "\n    " : " ", picture.argb[i]);
    out << text;
  }
  out << "\n};\n}  // namespace\n\n"
      << "const EmbeddedPixels& MainIconPixels() {\n"
      << "  static const EmbeddedPixels pixels{" << picture.width << ", " << picture.height
      << ", kPixels};\n  return pixels;\n}\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_pixels ICON-FILE OUTPUT-FILE\n");
    return 2;
  }
  try {
    std::ifstream file(argv[1], std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) throw std::runtime_error("cannot read the icon file");
    std::string source = Source(DecodeIcon(data));
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << source;
    if (!output.flush()) throw std::runtime_error("cannot write the output");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "icon_pixels: %s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
