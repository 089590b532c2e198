// Pictures from files, ready for a texture.
//
// PNG and JPEG files (told apart by their first bytes, not by the name) are
// decoded to 8-bit RGBA, rows top first, so texture coordinate v = 0 is the
// top of the picture. Colour keys and mip levels are the device's business
// (Platform/gfx/texels.h, GfxDevice::GenerateMipLevels).
#pragma once
#include <string>
#include <vector>

#include "Platform/types.h"

// What kind of file a picture came from.
enum class ImageFileFormat : u32 { Png = 3, Jpeg = 1 };

struct Image {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> pixels;  // width * height * 4 bytes: R, G, B, A
};

// Pictures larger than this on either side are refused rather than decoded:
// a corrupt header must not make us allocate gigabytes.
constexpr u32 kMaxImageSide = 8192;

// Decodes a PNG or JPEG file. Returns 1 on success; on failure returns 0, the
// image is left empty and *error (when given) says why.
int LoadImageFile(const char *gamePath, Image *out, ImageFileFormat *format = nullptr,
                  std::string *error = nullptr);
// The same from bytes in memory.
int DecodeImage(const u8 *data, size_t size, Image *out, ImageFileFormat *format = nullptr,
                std::string *error = nullptr);
