// Pictures from files, ready for a texture.
//
// PNG and JPEG files (told apart by their first bytes, not by the name) are
// decoded to 8-bit RGBA, rows top first, so texture coordinate v = 0 is the
// top of the picture. A colour key turns every pixel of that colour into
// transparent black, and a mip chain is made by box filtering; both happen
// here so a texture looks the same on every graphics back end.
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

// Every pixel whose red, green and blue equal the key becomes (0, 0, 0, 0).
void ApplyColorKey(Image *image, u8 red, u8 green, u8 blue);

// Number of levels of a full mip chain down to 1 x 1.
u32 FullMipCount(u32 width, u32 height);

// Level 0 is `base`; each further level halves both sides (never below 1) by
// averaging 2 x 2 blocks. `levels` 0 asks for the full chain; more than the
// full chain is cut to it.
std::vector<Image> BuildMipChain(const Image &base, u32 levels);
