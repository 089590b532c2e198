/*
 * Converts a WAV or Vorbis file into clamped 16-bit interleaved PCM. libsndfile opens the file
 * from a path, or through callbacks over a SoundMemoryReader. Both open paths pass the handle to
 * Accept, which checks the header and sizes the float scratch. Read then decodes through that
 * scratch in pieces, and Rewind goes back to frame 0.
 */
#include "Platform/audio/decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

sf_count_t ReaderLength(void *user) { return static_cast<SoundMemoryReader *>(user)->size; }

// Refuses any target outside 0..size with -1 and leaves the position unchanged: with size 100 and
// position 40, SEEK_CUR -50 gives -10, which is refused.
sf_count_t ReaderSeek(sf_count_t offset, int whence, void *user) {
  SoundMemoryReader *r = static_cast<SoundMemoryReader *>(user);
  sf_count_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? r->size : 0;
  sf_count_t target = base + offset;
  if (target < 0 || target > r->size) return -1;
  r->position = target;
  return r->position;
}

// Copies only what remains: with size 100 and position 90, a count of 32 copies 10, and every
// later read returns 0, the end.
sf_count_t ReaderRead(void *out, sf_count_t count, void *user) {
  SoundMemoryReader *r = static_cast<SoundMemoryReader *>(user);
  if (count <= 0) return 0;
  sf_count_t n = std::min(count, r->size - r->position);
  if (n > 0) std::memcpy(out, r->data + r->position, static_cast<size_t>(n));
  r->position += n;
  return n;
}

sf_count_t ReaderWrite(const void *, sf_count_t, void *) { return 0; }

sf_count_t ReaderTell(void *user) { return static_cast<SoundMemoryReader *>(user)->position; }

SF_VIRTUAL_IO gMemoryIo = {ReaderLength, ReaderSeek, ReaderRead, ReaderWrite, ReaderTell};

// Decoded in pieces of this many frames.
constexpr i64 kScratchFrames = 4096;

}  // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::OpenPath(const char *realPath) {
  if (!realPath) return nullptr;
  std::unique_ptr<SoundDecoder> d(new SoundDecoder());
  SF_INFO info{};
  SNDFILE *f = sf_open(realPath, SFM_READ, &info);
  if (!f) return nullptr;
  if (!d->Accept(f, info)) return nullptr;
  return d;
}

std::unique_ptr<SoundDecoder> SoundDecoder::OpenMemory(const void *data, size_t size) {
  if (!data || size == 0) return nullptr;
  std::unique_ptr<SoundDecoder> d(new SoundDecoder());
  d->memory_.data = static_cast<const u8 *>(data);
  d->memory_.size = static_cast<sf_count_t>(size);
  SF_INFO info{};
  // The reader's address is the callbacks' user pointer. The decoder is heap-held and not
  // copyable, so that address stays put while the file is open.
  SNDFILE *f = sf_open_virtual(&gMemoryIo, SFM_READ, &info, &d->memory_);
  if (!f) return nullptr;
  if (!d->Accept(f, info)) return nullptr;
  return d;
}

bool SoundDecoder::Accept(SNDFILE *file, const SF_INFO &info) {
  // The header's numbers decide buffer sizes below: refuse what no real
  // sound of ours could have.
  if (info.channels < 1 || info.channels > 2 || info.samplerate < 1000 ||
      info.samplerate > 192000 || info.frames < 0) {
    sf_close(file);
    return false;
  }
  // Set only after the checks: a refused file was already closed above, and the destructor then
  // sees null.
  file_ = file;
  channels_ = info.channels;
  rate_ = info.samplerate;
  frames_ = info.frames;
  // One piece of interleaved floats, so 4096 stereo frames take 8192 floats.
  scratch_.resize(static_cast<size_t>(kScratchFrames * channels_));
  return true;
}

SoundDecoder::~SoundDecoder() {
  if (file_) sf_close(file_);
}

i64 SoundDecoder::Read(i16 *out, i64 frames) {
  i64 done = 0;
  while (done < frames) {
    i64 want = std::min(frames - done, kScratchFrames);
    sf_count_t got = sf_readf_float(file_, scratch_.data(), want);
    if (got <= 0) break;
    // Vorbis may decode slightly past full scale: clip rather than wrap.
    i64 count = got * channels_;
    i16 *dst = out + done * channels_;
    for (i64 i = 0; i < count; ++i) {
      float v = scratch_[static_cast<size_t>(i)];
      // Only NaN compares unequal to itself; it becomes silence before clamping.
      if (!(v == v)) v = 0.0f;
      v = std::clamp(v, -1.0f, 1.0f);
      // 0.5 gives 16383.5, which rounds to 16384; -1 gives -32767, so -32768 never occurs.
      dst[i] = static_cast<i16>(std::lround(v * 32767.0f));
    }
    done += got;
    // A short piece means the data has ended.
    if (got < want) break;
  }
  return done;
}

bool SoundDecoder::Rewind() { return sf_seek(file_, 0, SEEK_SET) == 0; }
