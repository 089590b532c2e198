// ClistFileReader: the word scanner behind the engine's list files.
//
// Texture and model lists are words: tag words open and close blocks, and
// inside a block "key = value" pairs stand anywhere, one or more to a line.
// This reads them the way a "%s" / "%s = %s" scan would, but with no buffer
// to overrun: a word is read whole up to kMaxWord characters and the rest of
// an overlong word is consumed, so a caller can tell it was too long.
#pragma once
#include <cstdio>
#include <string>

#include "Platform/types.h"

class ClistFileReader {
 public:
  static constexpr size_t kMaxWord = 1024;

  explicit ClistFileReader(FILE *file) : file(file) {}

  // 1 a word was read; 0 the end of the file came first; -1 a read error.
  int ReadWord(std::string *word);
  // A key word, then, when the next thing after blanks is "=", the value word.
  // Returns the number of words read (1 or 2), 0 at the end of the file before
  // the key, -1 on a read error. With 1 the key stands alone (for example a
  // closing tag) and nothing after it has been consumed but blanks.
  int ReadPair(std::string *key, std::string *value);

  // Word comparison without regard to case, as every tag and key is compared.
  static bool Same(const std::string &a, const char *b);

 private:
  int SkipBlanks();  // next non-blank character (not consumed), EOF or -2 on error

  FILE *file;
};
