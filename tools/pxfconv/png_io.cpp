// libpng reports errors by a long jump; the functions that set the jump
// point keep every C++ object they use outside their own frame, so the
// jump skips no destructor.
#include "png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <map>

namespace knuffix::pxfconv {

namespace {

struct Reader {
  std::span<const uint8_t> file;
  size_t position = 0;
  char error[200] = {};
  // Filled by the read; owned here so the long jump skips no destructor.
  std::vector<uint8_t> samples;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  int colourType = 0, channels = 0, paletteSize = 0;
  png_color palette[256] = {};
};

void OnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(r->error, sizeof r->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->file.size() - r->position < count) png_error(png, "the file ends early");
  std::memcpy(out, r->file.data() + r->position, count);
  r->position += count;
}

// Decodes into r.samples: palette indices, or 8-bit grey/RGB(A) samples.
bool Decode(Reader& r) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &r, ReadBytes);
  png_set_user_limits(png, 65535, 65535);
  png_read_info(png, info);
  r.width = png_get_image_width(png, info);
  r.height = png_get_image_height(png, info);
  r.colourType = png_get_color_type(png, info);
  const uint64_t pixels = uint64_t(r.width) * r.height;
  if (pixels > kMaxPngPixels) png_error(png, "the picture is too large");
  const uint64_t bitsPerPixel = uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
  if (pixels * bitsPerPixel / 8 > kMaxDeflateRatio * r.file.size())
    png_error(png, "the file is too short for its picture");
  if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    if (png_get_PLTE(png, info, &entries, &r.paletteSize) == 0) png_error(png, "no palette");
    std::memcpy(r.palette, entries, sizeof(png_color) * size_t(r.paletteSize));
    png_set_packing(png);  // 1, 2 and 4 bits to one byte each
  } else {
    png_set_strip_16(png);
    png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  r.channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != size_t(r.width) * size_t(r.channels)) png_error(png, "unexpected row layout");
  r.samples.resize(rowBytes * r.height);
  r.rows.resize(r.height);
  for (png_uint_32 y = 0; y < r.height; ++y) r.rows[y] = r.samples.data() + size_t(y) * rowBytes;
  png_read_image(png, r.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadPng(std::span<const uint8_t> file, IndexedImage& image, std::string& error) {
  Reader r;
  r.file = file;
  if (!Decode(r)) {
    error = r.error[0] ? r.error : "not a PNG picture";
    return false;
  }
  IndexedImage out;
  out.width = r.width;
  out.height = r.height;
  out.pixels.resize(size_t(r.width) * r.height);
  if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < r.paletteSize; ++i) {
      out.palette[size_t(i) * 3] = r.palette[i].red;
      out.palette[size_t(i) * 3 + 1] = r.palette[i].green;
      out.palette[size_t(i) * 3 + 2] = r.palette[i].blue;
    }
    out.colours = r.paletteSize;
    out.pixels = std::move(r.samples);
    for (uint8_t index : out.pixels)
      if (index >= r.paletteSize) {
        error = "a pixel names a colour beyond the palette";
        return false;
      }
    image = std::move(out);
    return true;
  }
  // Grey or RGB, perhaps with alpha: number the colours as they come.
  const bool grey = r.channels <= 2, alpha = r.channels == 2 || r.channels == 4;
  std::map<uint32_t, uint8_t> index;
  int next = 0;
  if (alpha) next = 1;  // index 0 is the transparent black
  const size_t pixels = out.pixels.size();
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = &r.samples[i * size_t(r.channels)];
    if (alpha && s[r.channels - 1] < 128) {
      out.pixels[i] = 0;
      continue;
    }
    const uint32_t rgb = grey ? uint32_t(s[0]) * 0x010101u : uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    auto [it, added] = index.emplace(rgb, uint8_t(next));
    if (added) {
      if (next == 256) {
        error = "more than 256 colours (reduce them first, for example to an indexed PNG)";
        return false;
      }
      out.palette[size_t(next) * 3] = uint8_t(rgb >> 16);
      out.palette[size_t(next) * 3 + 1] = uint8_t(rgb >> 8);
      out.palette[size_t(next) * 3 + 2] = uint8_t(rgb);
      ++next;
    }
    out.pixels[i] = it->second;
  }
  out.colours = next;
  image = std::move(out);
  return true;
}

namespace {

struct Writer {
  std::vector<uint8_t>* file = nullptr;
  char error[200] = {};
  std::vector<png_bytep> rows;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(png));
  w->file->insert(w->file->end(), data, data + count);
}

void Flush(png_structp) {}

void OnWriteError(png_structp png, png_const_charp message) {
  auto* w = static_cast<Writer*>(png_get_error_ptr(png));
  std::snprintf(w->error, sizeof w->error, "%s", message);
  png_longjmp(png, 1);
}

bool Encode(const IndexedImage& image, Writer& w) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnWriteError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &w, WriteBytes, Flush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {image.palette[size_t(i) * 3], image.palette[size_t(i) * 3 + 1], image.palette[size_t(i) * 3 + 2]};
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_write_image(png, w.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const IndexedImage& image, std::vector<uint8_t>& file, std::string& error) {
  if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t(image.width) * image.height) {
    error = "the picture is empty";
    return false;
  }
  Writer w;
  file.clear();
  w.file = &file;
  w.rows.resize(image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    w.rows[y] = const_cast<png_bytep>(image.pixels.data() + size_t(y) * image.width);
  if (!Encode(image, w)) {
    error = w.error[0] ? w.error : "the PNG cannot be written";
    return false;
  }
  return true;
}

}  // namespace knuffix::pxfconv
