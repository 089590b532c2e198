/*
 * Reads blank-separated words from a stdio stream one character at a time. It peeks with ungetc,
 * so the first character after a run of blanks stays in the stream for the next read. ReadEntry
 * builds on ReadWord, and ReadRecords builds on ReadEntry. CountTags runs a throwaway reader over
 * the whole file, then rewinds it for the real pass.
 */
#include "Game/data/TagReader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int CtagReader::SkipBlanks() {
  for (;;) {
    int c = std::getc(file);
    if (c == EOF) return std::ferror(file) ? Error : EndOfFile;
    if (!IsBlank(c)) {
      std::ungetc(c, file);
      return c;
    }
  }
}

int CtagReader::ReadWord(std::string &word) {
  word.clear();
  int first = SkipBlanks();
  if (first < 0) return first;
  for (;;) {
    int c = std::getc(file);
    if (c == EOF) return std::ferror(file) ? Error : 1;
    if (IsBlank(c)) return 1;
    word.push_back(static_cast<char>(c));
  }
}

int CtagReader::ReadEntry(std::string &key, std::string &value) {
  int got = ReadWord(key);
  if (got != 1) return got;
  int next = SkipBlanks();
  if (next == Error) return Error;
  // '=' must stand as its own word or start the value. "LEVEL=3" is read as one key word with no
  // '=' after it, so the entry counts 1 and is skipped.
  if (next != '=') return 1;
  std::getc(file);
  got = ReadWord(value);
  if (got == Error) return Error;
  return got == 1 ? 2 : 1;
}

bool CtagReader::SameText(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

i32 CtagReader::ToInt(const std::string &text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  // strtoll first saturates at the long long range, then the result is held to i32: "99999999999"
  // reads as INT_MAX.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<i32>(v);
}

f32 CtagReader::ToFloat(const std::string &text) {
  double v = std::strtod(text.c_str(), nullptr);
  // "inf", "nan" or a value no f32 can hold would poison every sum it enters.
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return 0.0f;
  return static_cast<f32>(v);
}

bool CtagReader::CopyField(char *field, size_t size, const std::string &text, bool underscoresAreBlanks) {
  if (text.size() >= size) return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  if (underscoresAreBlanks) {
    for (char *c = field; *c; ++c) {
      if (*c == '_') *c = ' ';
    }
  }
  return true;
}

u32 CountTags(FILE *file, const char *tag) {
  CtagReader reader(file);
  std::string word;
  u32 count = 0;
  while (reader.ReadWord(word) == 1) {
    if (CtagReader::SameText(word, tag)) ++count;
  }
  std::clearerr(file);
  std::rewind(file);
  return count;
}
