// libpng reports errors by a long jump; the functions that set the jump
// point keep every C++ object they use outside their own frame, so the
// jump skips no destructor. Its own texts are never shown: a file is first
// checked here (signature, header, size), and what libpng still finds
// wrong is named in our words.
#include "png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <map>

namespace knuffix::pxfconv {

// The caller keeps `pixel` below Pixels(). Pixel 10 of an RGBA picture starts at sample 40; in an
// indexed one, sample 10 is the index into both palette and alpha.
Rgba PngPicture::At(size_t pixel) const {
  if (indexed) {
    const uint8_t i = samples[pixel];
    return {palette[size_t(i) * 3], palette[size_t(i) * 3 + 1], palette[size_t(i) * 3 + 2], alpha[i]};
  }
  const uint8_t* s = &samples[pixel * 4];
  return {s[0], s[1], s[2], s[3]};
}

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr const char* kDamaged = "beschädigtes PNG-Bild";

// PNG stores its numbers with the high byte first.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The signature and the header chunk, as far as they decide what the file
// is and how much memory it asks for.
bool CheckHeader(std::span<const uint8_t> file, std::string& error) {
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
    error = "kein PNG-Bild";
    return false;
  }
  // Signature 8, chunk length and type 8, header data 13 and checksum 4 make 33 bytes, so the
  // fixed offsets read below lie inside the file.
  if (file.size() < 8 + 8 + 13 + 4 || Be32(&file[8]) != 13 || std::memcmp(&file[12], "IHDR", 4) != 0) {
    error = std::string(kDamaged) + ": der Bildkopf fehlt";
    return false;
  }
  // Held in 64 bits because the product of two 32-bit sides can exceed 32 bits.
  const uint64_t width = Be32(&file[16]), height = Be32(&file[20]);
  const int depth = file[24], type = file[25];
  if (width == 0 || height == 0) {
    error = std::string(kDamaged) + ": Breite oder Höhe 0";
    return false;
  }
  const bool known = (type == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                     (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                     ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
  if (!known) {
    error = std::string(kDamaged) + ": unbekannte Farbart oder Farbtiefe";
    return false;
  }
  const std::string size = std::to_string(width) + " × " + std::to_string(height) + " Pixel";
  // 8192 × 8192 is exactly the limit and still passes.
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPngPixels) {
    error = "das Bild ist zu groß (" + size + "; höchstens 65535 je Seite und 64 Mi Pixel)";
    return false;
  }
  const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  // Compares the unpacked size with the most the file could unpack to. 1000 × 1000 pixels of 8-bit
  // RGBA need 4,000,000 bytes, so a file below 3,876 bytes is refused. The channels are those
  // stored in the file, not the four that decoding gives.
  if (width * height * uint64_t(depth * channels) / 8 > kMaxDeflateRatio * file.size()) {
    error = "die Datei ist zu kurz für ein Bild von " + size;
    return false;
  }
  return true;
}

// What the callbacks and Decode share. It lives in ReadPngPicture's frame, so after a jump its
// contents are still there and are destroyed normally.
struct Reader {
  std::span<const uint8_t> file;
  size_t position = 0;
  const char* reason = nullptr;  // our words for the failure, when we know it
  PngPicture* picture = nullptr;
  // Owned here so the long jump skips no destructor.
  std::vector<png_bytep> rows;
};

// libpng requires that an error handler does not return; the jump ends in the setjmp branch of
// Decode or Encode.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

// For reading only: the error pointer must be a Reader, while Encode passes a Writer. The reason
// is stored first, because png_error does not come back.
void Stop(png_structp png, const char* reason) {
  static_cast<Reader*>(png_get_error_ptr(png))->reason = reason;
  png_error(png, reason);
}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // `position` never passes the file size, so the subtraction cannot wrap.
  if (r->file.size() - r->position < count) Stop(png, "die Datei endet vor dem Ende des Bildes");
  std::memcpy(out, r->file.data() + r->position, count);
  r->position += count;
}

bool Decode(Reader& r) {
  PngPicture& p = *r.picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Each later libpng error returns here with a nonzero value and frees the structs. Code added
  // below must not create objects with destructors in this frame.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &r, ReadBytes);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  p.width = png_get_image_width(png, info);
  p.height = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info);
  p.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  p.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  // tRNS may list fewer entries than the palette has; the rest stay opaque.
  p.alpha.fill(255);
  if (p.indexed) {
    png_colorp entries = nullptr;
    if (png_get_PLTE(png, info, &entries, &p.paletteSize) == 0) Stop(png, "ein indiziertes PNG ohne Palette");
    std::memcpy(p.palette.data(), entries, sizeof(png_color) * size_t(p.paletteSize));
    png_bytep trans = nullptr;
    int transCount = 0;
    if (png_get_tRNS(png, info, &trans, &transCount, nullptr) != 0 && trans != nullptr)
      std::memcpy(p.alpha.data(), trans, size_t(std::min(transCount, 256)));
    // Without this, a row of 8 one-bit pixels would take one byte instead of 8, and the row size
    // check below would fail.
    png_set_packing(png);  // 1, 2 and 4 bits to one byte each
  } else {
    // These steps bring each non-indexed type to four 8-bit channels: grey is widened to RGB, a
    // tRNS colour becomes alpha, and a filler of 255 is added only where neither source gives
    // alpha.
    png_set_strip_16(png);
    png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!p.hasAlpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Has to follow all the transformations, since the row size asked for next is that of the
  // transformed rows.
  png_read_update_info(png, info);
  const size_t channels = p.indexed ? 1 : 4;
  const size_t rowBytes = png_get_rowbytes(png, info);
  // At() and the row pointers rely on exactly 1 or 4 bytes per pixel with no padding.
  if (rowBytes != size_t(p.width) * channels) Stop(png, kDamaged);
  p.samples.resize(rowBytes * p.height);
  r.rows.resize(p.height);
  for (png_uint_32 y = 0; y < p.height; ++y) r.rows[y] = p.samples.data() + size_t(y) * rowBytes;
  png_read_image(png, r.rows.data());
  // Reads on to the end chunk, so a file cut off after its last pixel data is refused too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadPngPicture(std::span<const uint8_t> file, PngPicture& picture, std::string& error) {
  if (!CheckHeader(file, error)) return false;
  PngPicture out;
  Reader r;
  r.file = file;
  r.picture = &out;
  if (!Decode(r)) {
    error = r.reason ? r.reason : kDamaged;
    return false;
  }
  // A 4-bit picture with 10 palette entries can still hold index 12. Such a pixel is refused here,
  // so later code finds a PLTE colour for each index.
  if (out.indexed)
    for (uint8_t index : out.samples)
      if (index >= out.paletteSize) {
        error = "ein Pixel nennt eine Farbe jenseits der Palette";
        return false;
      }
  picture = std::move(out);
  return true;
}

bool OwnColours(const PngPicture& picture, IndexedImage& image, std::string& error) {
  IndexedImage out;
  out.width = picture.width;
  out.height = picture.height;
  const size_t pixels = picture.Pixels();
  if (picture.indexed) {
    // Kept as they are when transparency and index 0 go together.
    bool keep = true;
    // Each pixel must be transparent exactly when its index is 0. One pixel on a transparent entry
    // 3 is enough to have the picture renumbered.
    for (size_t i = 0; i < pixels && keep; ++i) keep = picture.At(i).Transparent() == (picture.samples[i] == 0);
    // Without alpha, index 0 is an ordinary colour and the result of the loop does not matter.
    if (keep || !picture.hasAlpha) {
      out.pixels = picture.samples;
      std::copy(picture.palette.begin(), picture.palette.begin() + picture.paletteSize * 3, out.palette.begin());
      if (picture.hasAlpha) out.palette[0] = out.palette[1] = out.palette[2] = 0;
      out.colours = picture.paletteSize;
      image = std::move(out);
      return true;
    }
  }
  // Numbered as they come.
  out.pixels.resize(pixels);
  std::map<uint32_t, uint8_t> index;
  // With alpha, 255 places are left for opaque colours, even if no pixel turns out transparent.
  int next = picture.hasAlpha ? 1 : 0;  // index 0 is the transparent black
  for (size_t i = 0; i < pixels; ++i) {
    const Rgba c = picture.At(i);
    if (picture.hasAlpha && c.Transparent()) {
      out.pixels[i] = 0;
      continue;
    }
    // The key leaves out alpha, so the same colour with alpha 200 and 255 shares one index. For a
    // known colour, emplace changes nothing and returns the earlier entry.
    auto [it, added] = index.emplace(c.Rgb(), uint8_t(next));
    if (added) {
      // At 256 the index just stored has wrapped to 0, but the function returns before using it.
      if (next == 256) {
        error = "mehr als 256 Farben (--palette bringt sie auf die Farben einer Palette)";
        return false;
      }
      out.palette[size_t(next) * 3] = c.r;
      out.palette[size_t(next) * 3 + 1] = c.g;
      out.palette[size_t(next) * 3 + 2] = c.b;
      ++next;
    }
    out.pixels[i] = it->second;
  }
  out.colours = next;
  image = std::move(out);
  return true;
}

bool ReadPng(std::span<const uint8_t> file, IndexedImage& image, std::string& error) {
  PngPicture picture;
  return ReadPngPicture(file, picture, error) && OwnColours(picture, image, error);
}

namespace {

struct Writer {
  std::vector<uint8_t>* file = nullptr;
  std::vector<png_bytep> rows;
};

// libpng hands over the file in pieces, which are appended in order; WritePng empties the vector
// beforehand.
void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(png));
  w->file->insert(w->file->end(), data, data + count);
}

void Flush(png_structp) {}

bool Encode(const IndexedImage& image, Writer& w) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnError, OnWarning);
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
  // All 256 entries are written even if fewer are in use: PictureFromPng recognises a full palette
  // by that count and keeps the indices.
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_write_image(png, w.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const IndexedImage& image, std::vector<uint8_t>& file, std::string& error) {
  // Encode reads `width` bytes from each row, so the pixel count must match: 320 × 200 needs
  // 64,000.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t(image.width) * image.height) {
    error = "das Bild ist leer";
    return false;
  }
  Writer w;
  file.clear();
  w.file = &file;
  w.rows.resize(image.height);
  // The row pointers borrow the image's pixels, which must outlive Encode. The cast is there
  // because libpng's row type is not const; writing does not change the rows.
  for (uint32_t y = 0; y < image.height; ++y)
    w.rows[y] = const_cast<png_bytep>(image.pixels.data() + size_t(y) * image.width);
  if (!Encode(image, w)) {
    error = "das PNG-Bild kann nicht geschrieben werden";
    return false;
  }
  return true;
}

}  // namespace knuffix::pxfconv
