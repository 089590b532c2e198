/*
 * Decodes PNG and JPEG bytes into an Image of 8-bit RGBA texels, choosing the decoder from the
 * leading bytes. DecodeImage empties the output, checks for each format's signature in turn and
 * dispatches; LoadImageFile reads the whole file into memory and then calls DecodeImage. PNG goes
 * through libpng's simplified API. JPEG uses libjpeg with a setjmp/longjmp error manager, split
 * into a raw stage that touches only plain C data and a wrapper that copies its malloc'd block
 * into the vector. All failures report through SetError, which ignores a null error pointer.
 */
#include "Platform/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Platform/files.h"

namespace {

void SetError(std::string *error, const std::string &text) {
  if (error) *error = text;
}

// The size test comes first, so input shorter than the signature is never compared past its end.
bool LooksLikePng(const u8 *data, size_t size) {
  static const u8 sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::memcmp(data, sig, 8) == 0;
}

bool LooksLikeJpeg(const u8 *data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Returns 1 with out filled, or 0 with error set. The side check runs before any allocation: at
// most 8192 x 8192 x 4 bytes, 256 MiB.
int DecodePng(const u8 *data, size_t size, Image *out, std::string *error) {
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    SetError(error, std::string("bad PNG: ") + png.message);
    return 0;
  }
  if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
    png_image_free(&png);
    SetError(error, "PNG size out of range");
    return 0;
  }
  // Asking for RGBA makes libpng convert grey, palette and alpha-less files to four channels, so
  // PNG_IMAGE_SIZE is width * height * 4.
  png.format = PNG_FORMAT_RGBA;
  std::vector<u8> pixels(size_t(PNG_IMAGE_SIZE(png)));
  // A row stride of 0 lets libpng use the packed stride, width * 4 bytes, rows top first.
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    SetError(error, std::string("bad PNG: ") + png.message);
    png_image_free(&png);
    return 0;
  }
  out->width = png.width;
  out->height = png.height;
  out->pixels = std::move(pixels);
  return 1;
}

// base must stay the first member: JpegErrorExit casts cinfo->err back to the whole struct to
// reach escape and message.
struct JpegErrorManager {
  jpeg_error_mgr base;
  jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's fatal error handler must not return into the library, so this keeps the text and jumps
// back to the setjmp in DecodeJpegRaw.
void JpegErrorExit(j_common_ptr cinfo) {
  JpegErrorManager *mgr = reinterpret_cast<JpegErrorManager *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, mgr->message);
  std::longjmp(mgr->escape, 1);
}

// Warnings and trace messages are dropped instead of printed.
void JpegSilence(j_common_ptr, int) {}

// Plain C data only between setjmp and longjmp: the RGBA result is a malloc'd
// block that the caller copies out.
int DecodeJpegRaw(const u8 *data, size_t size, u8 **rgbaOut, u32 *widthOut, u32 *heightOut,
                  char *message, size_t messageSize) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  // volatile so the values set after setjmp are still valid after the longjmp, letting the error
  // branch free them (free of null does nothing).
  u8 *volatile rgba = nullptr;
  u8 *volatile row = nullptr;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.base.emit_message = JpegSilence;
  err.message[0] = 0;
  // Nonzero only when JpegErrorExit jumps back; any libjpeg failure below, such as a corrupt
  // header, ends here.
  if (setjmp(err.escape)) {
    std::snprintf(message, messageSize, "bad JPEG: %s", err.message);
    jpeg_destroy_decompress(&cinfo);
    std::free(rgba);
    std::free(row);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxImageSide ||
      cinfo.image_height > kMaxImageSide) {
    std::snprintf(message, messageSize, "JPEG size out of range");
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  // RGB output expands greyscale; layouts that still give other than three components are refused
  // below.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const u32 w = cinfo.output_width, h = cinfo.output_height;
  if (cinfo.output_components != 3) {
    std::snprintf(message, messageSize, "JPEG colour layout not supported");
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  rgba = static_cast<u8 *>(std::malloc(size_t(w) * h * 4));
  row = static_cast<u8 *>(std::malloc(size_t(w) * 3));
  if (!rgba || !row) {
    std::snprintf(message, messageSize, "out of memory");
    jpeg_destroy_decompress(&cinfo);
    std::free(rgba);
    std::free(row);
    return 0;
  }
  // Each call reads one scanline and advances output_scanline by one, so y is the row just read;
  // each pixel is widened, e.g. x = 2 copies row[6..8] to dst[8..10] and writes 255 at dst[11].
  while (cinfo.output_scanline < h) {
    const u32 y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    u8 *dst = rgba + size_t(y) * w * 4;
    for (u32 x = 0; x < w; ++x) {
      dst[x * 4 + 0] = row[x * 3 + 0];
      dst[x * 4 + 1] = row[x * 3 + 1];
      dst[x * 4 + 2] = row[x * 3 + 2];
      dst[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // rgba is not freed here: ownership passes to the caller.
  std::free(row);
  *rgbaOut = rgba;
  *widthOut = w;
  *heightOut = h;
  return 1;
}

int DecodeJpeg(const u8 *data, size_t size, Image *out, std::string *error) {
  u8 *rgba = nullptr;
  u32 w = 0, h = 0;
  // Room for the "bad JPEG: " prefix plus a full libjpeg message; snprintf truncates anything
  // longer.
  char message[JMSG_LENGTH_MAX + 32];
  if (!DecodeJpegRaw(data, size, &rgba, &w, &h, message, sizeof(message))) {
    SetError(error, message);
    return 0;
  }
  out->width = w;
  out->height = h;
  out->pixels.assign(rgba, rgba + size_t(w) * h * 4);
  std::free(rgba);
  return 1;
}

}  // namespace

// out is reset first, so every failure leaves it empty; *format is written only on success.
int DecodeImage(const u8 *data, size_t size, Image *out, ImageFileFormat *format, std::string *error) {
  *out = Image();
  if (!data) {
    SetError(error, "no data");
    return 0;
  }
  if (LooksLikePng(data, size)) {
    if (!DecodePng(data, size, out, error)) return 0;
    if (format) *format = ImageFileFormat::Png;
    return 1;
  }
  if (LooksLikeJpeg(data, size)) {
    if (!DecodeJpeg(data, size, out, error)) return 0;
    if (format) *format = ImageFileFormat::Jpeg;
    return 1;
  }
  SetError(error, "not a PNG or JPEG file");
  return 0;
}

int LoadImageFile(const char *gamePath, Image *out, ImageFileFormat *format, std::string *error) {
  *out = Image();
  FileHandle f = OpenFileHandle(gamePath, "rb");
  if (!f) {
    SetError(error, std::string("cannot open ") + (gamePath ? gamePath : "(null)"));
    return 0;
  }
  std::vector<u8> bytes;
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), f.get())) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Reading stops once the total passes 256 << 20 bytes (268,435,456), checked after each 64 KiB
    // chunk.
    if (bytes.size() > size_t(256) << 20) {
      SetError(error, "file too large");
      return 0;
    }
  }
  return DecodeImage(bytes.data(), bytes.size(), out, format, error);
}
