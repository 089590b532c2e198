/*
 * Splits a list file into blank-separated words and optional "key = value" pairs. ReadPair builds
 * on ReadWord, and both rely on SkipBlanks leaving the next character unread.
 */
#include "Engine/graphics/ListFileReader.h"

#include <cctype>
#include <cstring>

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int ClistFileReader::SkipBlanks() {
  int c;
  while ((c = std::fgetc(file)) != EOF && IsBlank(c)) {
  }
  // A read error is reported as -2 so it is not mistaken for the end of the file.
  if (c == EOF) return std::ferror(file) ? -2 : EOF;
  std::ungetc(c, file);
  return c;
}

int ClistFileReader::ReadWord(std::string *word) {
  word->clear();
  int c = SkipBlanks();
  if (c == -2) return -1;
  if (c == EOF) return 0;
  while ((c = std::fgetc(file)) != EOF && !IsBlank(c)) {
    // Characters past kMaxWord are read and dropped.
    if (word->size() < kMaxWord) word->push_back(char(c));
  }
  if (c == EOF && std::ferror(file)) return -1;
  return 1;
}

int ClistFileReader::ReadPair(std::string *key, std::string *value) {
  value->clear();
  int r = ReadWord(key);
  if (r <= 0) return r;
  int c = SkipBlanks();
  if (c == -2) return -1;
  // The '=' must stand apart: "a=b" is read as the single key word "a=b".
  if (c != '=') return 1;
  std::fgetc(file);
  r = ReadWord(value);
  if (r < 0) return -1;
  return r == 1 ? 2 : 1;
}

bool ClistFileReader::Same(const std::string &a, const char *b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    // The unsigned char cast keeps tolower defined for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}
