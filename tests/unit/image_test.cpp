// Pictures decoded for textures: PNG and JPEG, and broken files refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include "Platform/image.h"

namespace fs = std::filesystem;

namespace {

std::vector<u8> EncodePng(u32 w, u32 h, const std::vector<u8> &rgba) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = w;
  png.height = h;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer this call only stores the byte count the image needs in size; the second
  // call writes into a buffer of that size and sets size to what it wrote, which the resize then
  // keeps. A row stride of 0 means tightly packed rows, so rgba must hold w*h*4 bytes.
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<u8> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

std::vector<u8> EncodeJpeg(u32 w, u32 h, u8 r, u8 g, u8 b) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char *mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  // One row of w RGB triples is built once and written h times, so the whole picture is one flat
  // colour; quality 95 keeps decoded values close to it.
  std::vector<u8> row(w * 3);
  for (u32 x = 0; x < w; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
  while (c.next_scanline < h) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // jpeg_mem_dest allocated mem during compression and leaves it to the caller, so its bytes are
  // copied out before the free.
  std::vector<u8> out(mem, mem + size);
  free(mem);
  return out;
}

}  // namespace

TEST(Image, PngDecodesToRgbaTopRowFirst) {
  // 2 x 2: red, green / blue, half-transparent white.
  const std::vector<u8> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::vector<u8> file = EncodePng(2, 2, rgba);
  // The process id in the name keeps concurrent test processes from writing the same file.
  fs::path path = fs::temp_directory_path() / ("brind_image_test_" + std::to_string(getpid()) + ".png");
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  Image image;
  // format starts as the wrong kind so the check below proves the loader wrote Png instead of
  // leaving it as it was.
  ImageFileFormat format = ImageFileFormat::Jpeg;
  ASSERT_EQ(LoadImageFile(path.c_str(), &image, &format), 1);
  EXPECT_EQ(format, ImageFileFormat::Png);
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 2u);
  // Comparing all 16 bytes checks that the top row (red, green) comes first and that the alpha of
  // 128 survives.
  EXPECT_EQ(image.pixels, rgba);
  fs::remove(path);
}

TEST(Image, JpegDecodesOpaque) {
  std::vector<u8> file = EncodeJpeg(16, 8, 200, 40, 90);
  Image image;
  ImageFileFormat format = ImageFileFormat::Png;
  ASSERT_EQ(DecodeImage(file.data(), file.size(), &image, &format), 1);
  EXPECT_EQ(format, ImageFileFormat::Jpeg);
  ASSERT_EQ(image.width, 16u);
  ASSERT_EQ(image.height, 8u);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    EXPECT_NEAR(image.pixels[i], 200, 4);
    EXPECT_NEAR(image.pixels[i + 1], 40, 4);
    EXPECT_NEAR(image.pixels[i + 2], 90, 4);
    // JPEG is lossy, so each colour channel may be up to 4 off, but alpha must be exactly 255
    // because JPEG carries none.
    ASSERT_EQ(image.pixels[i + 3], 255);
  }
}

TEST(Image, BrokenFilesFailWithAReason) {
  std::vector<u8> png = EncodePng(4, 4, std::vector<u8>(64, 7));
  std::vector<u8> jpeg = EncodeJpeg(8, 8, 1, 2, 3);
  // 20 bytes hold the 8-byte signature and only the start of the first chunk.
  std::vector<u8> pngHeaderOnly(png.begin(), png.begin() + 20);
  std::vector<u8> jpegCut(jpeg.begin(), jpeg.begin() + jpeg.size() / 3);
  std::vector<u8> pngCorrupt = png;
  // Flipping bits from byte 40 up to the last 12 bytes scrambles the chunk data after the header
  // but leaves the closing 12-byte IEND chunk whole.
  for (size_t i = 40; i < pngCorrupt.size() - 12; ++i) pngCorrupt[i] ^= 0x5A;
  const std::vector<u8> text = {'h', 'e', 'l', 'l', 'o'};
  const std::vector<u8> empty;
  for (const std::vector<u8> *bytes : std::initializer_list<const std::vector<u8> *>{&pngHeaderOnly, &jpegCut, &pngCorrupt, &text, &empty}) {
    Image image;
    std::string error;
    // The format pointer is null here, so the decoder must fail without it, yet still leave a
    // message and no pixels.
    EXPECT_EQ(DecodeImage(bytes->data(), bytes->size(), &image, nullptr, &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(image.pixels.empty());
  }
  Image image;
  EXPECT_EQ(LoadImageFile("/no/such/picture.png", &image), 0);
}
