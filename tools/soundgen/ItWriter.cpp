/*
 * Turns an it::Module into the bytes of an Impulse Tracker file by appending to one growing
 * vector. The order is: the fixed header, the channel pan and volume tables, the order list with a
 * 255 end marker added, and then a table of file offsets that starts as zeros. Sample headers,
 * sample data and packed patterns follow, and each zero slot is patched with Patch32 once the item
 * it points at has been appended. This is why the table must be reserved before any of them. Every
 * multi-byte value is little-endian.
 */
#include "ItWriter.h"

#include <algorithm>
#include <cstring>

namespace it {

namespace {

void Put8(std::vector<uint8_t> &out, int v) { out.push_back(static_cast<uint8_t>(v)); }
// Writes the low 16 bits of v low byte first; Put32 reuses it, low half first, so a 32-bit value
// also comes out little-endian.
void Put16(std::vector<uint8_t> &out, int v) {
  Put8(out, v & 0xFF);
  Put8(out, (v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t> &out, uint32_t v) {
  Put16(out, static_cast<int>(v & 0xFFFF));
  Put16(out, static_cast<int>(v >> 16));
}
// Always writes exactly size bytes and copies at most size-1 characters, so the field always ends
// in a zero: a 26-byte title keeps at most 25 characters and pads the rest with zeros.
void PutText(std::vector<uint8_t> &out, const std::string &text, size_t size) {
  for (size_t i = 0; i < size; ++i) Put8(out, i < text.size() && i + 1 < size ? text[i] : 0);
}
// Overwrites four bytes already present in out, little-endian, without growing it; at+4 must not
// pass the end.
void Patch32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Visits cells row by row, channel by channel, using the same row*kChannels+channel layout as
// Pattern::At. Empty cells write nothing, and a zero byte ends every row, so a row of empty cells
// costs one byte.
std::vector<uint8_t> PackPattern(const Pattern &p) {
  std::vector<uint8_t> data;
  for (int row = 0; row < p.rows; ++row) {
    for (int ch = 0; ch < kChannels; ++ch) {
      const Cell &c = p.cells[static_cast<size_t>(row * kChannels + ch)];
      uint8_t mask = 0;
      if (c.note) mask |= 1;
      if (c.sample) mask |= 2;
      if (c.volume >= 0) mask |= 4;
      if (c.command) mask |= 8;
      if (!mask) continue;
      // Every cell carries its own mask: simple, and any player reads it.
      Put8(data, (ch + 1) | 0x80);
      Put8(data, mask);
      // Cells store note+1 so that zero can mean empty, while the file takes the plain note.
      // Pattern::Note(row, ch, 60, ...) stores 61 and 60 is written here. Cut and off are at or
      // above kNoteCut and pass through unchanged.
      if (mask & 1) Put8(data, c.note >= kNoteCut ? c.note : c.note - 1);
      if (mask & 2) Put8(data, c.sample);
      // Bit 4 is only set for volumes of zero or more, and anything above 64 is capped here.
      if (mask & 4) Put8(data, std::min<int>(c.volume, 64));
      if (mask & 8) {
        Put8(data, c.command);
        Put8(data, c.parameter);
      }
    }
    Put8(data, 0);
  }
  return data;
}

}  // namespace

std::vector<uint8_t> Write(const Module &m) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> orders = m.orders;
  // The appended 255 ends the order list, so the count written below is one more than m.orders
  // holds.
  orders.push_back(255);
  const int smpNum = static_cast<int>(m.samples.size());
  const int patNum = static_cast<int>(m.patterns.size());

  out.insert(out.end(), {'I', 'M', 'P', 'M'});
  PutText(out, m.title, 26);
  Put16(out, 0x1004);  // row highlight: a beat is 4 rows, a bar 16
  Put16(out, static_cast<int>(orders.size()));
  Put16(out, 0);  // no instruments
  Put16(out, smpNum);
  Put16(out, patNum);
  Put16(out, 0x0214);  // written as format 2.14
  Put16(out, 0x0214);  // readable by 2.14 players
  Put16(out, 0x0009);  // stereo, linear slides
  Put16(out, 0);
  Put8(out, 128);  // global volume
  Put8(out, m.mixVolume);
  Put8(out, m.speed);
  Put8(out, m.tempo);
  Put8(out, 128);  // stereo separation
  Put8(out, 0);
  Put16(out, 0);  // no message
  Put32(out, 0);
  Put32(out, 0);
  // Only the first kChannels entries take the module's pan; every other channel gets centre pan
  // with the 128 bit set.
  for (int ch = 0; ch < 64; ++ch) Put8(out, ch < kChannels ? m.pan[ch] : 32 | 128);
  for (int ch = 0; ch < 64; ++ch) Put8(out, 64);
  out.insert(out.end(), orders.begin(), orders.end());
  // Remembers where the offset table starts: one 4-byte slot per sample, then one per pattern, all
  // filled in below.
  size_t sampleTable = out.size();
  for (int i = 0; i < smpNum + patNum; ++i) Put32(out, 0);

  // Sample headers, then their data.
  std::vector<size_t> dataPointerAt;
  for (int i = 0; i < smpNum; ++i) {
    const Sample &s = m.samples[static_cast<size_t>(i)];
    Patch32(out, sampleTable + 4 * static_cast<size_t>(i), static_cast<uint32_t>(out.size()));
    out.insert(out.end(), {'I', 'M', 'P', 'S'});
    PutText(out, s.name.substr(0, 8) + ".raw", 12);
    Put8(out, 0);
    Put8(out, 64);  // sample global volume
    Put8(out, 1 | 2 | (s.loop ? 16 : 0));  // data present, 16-bit, loop
    Put8(out, s.volume);
    PutText(out, s.name, 26);
    Put8(out, 1);   // signed data
    Put8(out, 32);  // default pan, not forced
    Put32(out, static_cast<uint32_t>(s.pcm.size()));
    Put32(out, s.loopBegin);
    Put32(out, s.loop ? s.loopEnd : 0);
    Put32(out, s.c5Speed);
    Put32(out, 0);
    Put32(out, 0);
    // Records the position of this header's data-offset field, because the sample data is only
    // appended after every header.
    dataPointerAt.push_back(out.size());
    Put32(out, 0);
    Put32(out, 0);  // no auto-vibrato
  }
  for (int i = 0; i < smpNum; ++i) {
    Patch32(out, dataPointerAt[static_cast<size_t>(i)], static_cast<uint32_t>(out.size()));
    for (int16_t v : m.samples[static_cast<size_t>(i)].pcm) Put16(out, static_cast<uint16_t>(v));
  }
  for (int i = 0; i < patNum; ++i) {
    const Pattern &p = m.patterns[static_cast<size_t>(i)];
    // Pattern slots follow the sample slots, so pattern i uses slot smpNum+i.
    Patch32(out, sampleTable + 4 * static_cast<size_t>(smpNum + i), static_cast<uint32_t>(out.size()));
    std::vector<uint8_t> packed = PackPattern(p);
    // Each pattern starts with the packed length, the row count and four zero bytes, and the
    // packed data follows.
    Put16(out, static_cast<int>(packed.size()));
    Put16(out, p.rows);
    Put32(out, 0);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace it
