// A build tool of the Linux build: decodes the pictures of resources/ into
// 32-bit ARGB pixels and writes them as a C++ source that defines
// DecodedPictures() (toolkit/embedded_pixels.h), so that the program shows
// its icon, glyphs and arrows without decoding a picture format at run time.
// An .ico file gives its largest picture, a .bmp file its one picture. Reads
// the pictures these formats store as device-independent bitmaps,
// uncompressed: 1, 4 and 8 bits per pixel with a palette, 24 and 32 bits per
// pixel. In an icon, pixels the AND mask marks are transparent, and a 32-bit
// picture with alpha values uses those instead; a bitmap is opaque.
//   picture_pixels OUTPUT-FILE NAME=PICTURE-FILE...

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

// The device-independent bitmap whose header starts at `at`. An icon's
// picture holds an AND mask after its pixels, and its height counts the
// mask's rows too; a bitmap file's pixels start at `pixel_offset`.
Picture DecodeBitmap(const std::string& data, size_t at, bool icon, size_t pixel_offset = 0) {
  const uint32_t header_size = Little(data, at, 4);
  Picture picture;
  picture.width = static_cast<int32_t>(Little(data, at + 4, 4));
  picture.height = static_cast<int32_t>(Little(data, at + 8, 4)) / (icon ? 2 : 1);
  const int bits = static_cast<int>(Little(data, at + 14, 2));
  const uint32_t compression = Little(data, at + 16, 4);
  uint32_t colours = Little(data, at + 32, 4);
  if (picture.width <= 0 || picture.height <= 0 || compression != 0) {
    throw std::runtime_error("an icon picture of a kind this tool does not read");
  }
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  if (bits > 8) colours = 0;
  const size_t palette = at + header_size;
  const size_t pixels = icon ? palette + 4 * colours : pixel_offset;
  const size_t stride = ((static_cast<size_t>(picture.width) * bits + 31) / 32) * 4;
  const size_t mask = pixels + stride * picture.height;
  const size_t mask_stride = ((static_cast<size_t>(picture.width) + 31) / 32) * 4;

  bool has_alpha = !icon;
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
        if (!icon) argb |= 0xFF000000u;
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
  return DecodeBitmap(data, best, true);
}

Picture DecodePicture(const std::string& data) {
  if (data.compare(0, 2, "BM") == 0) return DecodeBitmap(data, 14, false, Little(data, 10, 4));
  return DecodeIcon(data);
}

struct NamedPicture {
  std::string name;
  Picture picture;
};

std::string Source(const std::vector<NamedPicture>& pictures) {
  std::ostringstream out;
  out << "// Generated from the pictures of resources/ by resources/picture_pixels.cpp.\n"
      << "#include \"toolkit/embedded_pixels.h\"\n\nnamespace {\n";
  for (size_t p = 0; p < pictures.size(); ++p) {
    const Picture& picture = pictures[p].picture;
    out << "const uint32_t kPixels" << p << "[] = {";
    for (size_t i = 0; i < picture.argb.size(); ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "%s0x%08X,", i % 8 == 0 ? "\n    " : " ", picture.argb[i]);
      out << text;
    }
    out << "\n};\n";
  }
  out << "}  // namespace\n\n"
      << "const std::vector<DecodedPicture>& DecodedPictures() {\n"
      << "  static const std::vector<DecodedPicture> pictures{\n";
  for (size_t p = 0; p < pictures.size(); ++p) {
    const Picture& picture = pictures[p].picture;
    out << "      {\"" << pictures[p].name << "\", {" << picture.width << ", " << picture.height
        << ", kPixels" << p << "}},\n";
  }
  out << "  };\n  return pictures;\n}\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_pixels OUTPUT-FILE NAME=PICTURE-FILE...\n");
    return 2;
  }
  std::vector<NamedPicture> pictures;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    size_t equals = argument.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "picture_pixels: %s: not NAME=PICTURE-FILE\n", argv[i]);
      return 2;
    }
    std::string file_name = argument.substr(equals + 1);
    try {
      std::ifstream file(file_name, std::ios::binary);
      if (!file) throw std::runtime_error("cannot open the file");
      std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (!file.good() && !file.eof()) throw std::runtime_error("cannot read the file");
      pictures.push_back({argument.substr(0, equals), DecodePicture(data)});
    } catch (const std::exception& error) {
      std::fprintf(stderr, "picture_pixels: %s: %s\n", file_name.c_str(), error.what());
      return 1;
    }
  }
  std::ofstream output(argv[1], std::ios::binary | std::ios::trunc);
  output << Source(pictures);
  if (!output.flush()) {
    std::fprintf(stderr, "picture_pixels: %s: cannot write the output\n", argv[1]);
    return 1;
  }
  return 0;
}
