// libFuzzer target for picture decoding: any bytes must decode to a picture of
// consistent size or fail with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Image image;
  std::string error;
  if (!DecodeImage(data, size, &image, nullptr, &error)) {
    if (error.empty() || !image.pixels.empty()) std::abort();
    return 0;
  }
  if (image.pixels.size() != size_t(image.width) * image.height * 4) std::abort();
  return 0;
}
