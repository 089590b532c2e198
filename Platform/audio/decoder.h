// 16-bit PCM out of a WAV or Ogg Vorbis file, on disk or in memory.
//
// Only for the audio layer. Mono and stereo files are accepted; anything the
// mixer cannot take (more channels, absurd rates) is refused at open.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include <sndfile.h>

#include "Platform/types.h"

// Where libsndfile reads a file held in memory.
struct SoundMemoryReader {
  const u8 *data = nullptr;
  sf_count_t size = 0;
  sf_count_t position = 0;
};

class SoundDecoder {
 public:
  // Null when the file is missing or not a sound we can play.
  static std::unique_ptr<SoundDecoder> OpenPath(const char *realPath);
  // The memory must outlive the decoder.
  static std::unique_ptr<SoundDecoder> OpenMemory(const void *data, size_t size);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder &) = delete;
  SoundDecoder &operator=(const SoundDecoder &) = delete;

  i32 Channels() const { return channels_; }
  i32 Rate() const { return rate_; }
  i64 Frames() const { return frames_; }
  // Reads up to `frames` interleaved frames; returns how many were read, 0 at
  // the end or on a decoding error.
  i64 Read(i16 *out, i64 frames);
  bool Rewind();

 private:
  SoundDecoder() = default;
  bool Accept(SNDFILE *file, const SF_INFO &info);

  SNDFILE *file_ = nullptr;
  SoundMemoryReader memory_;
  i32 channels_ = 0;
  i32 rate_ = 0;
  i64 frames_ = 0;
  std::vector<float> scratch_;
};
