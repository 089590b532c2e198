#include "Engine/util/ReadLine.h"

#include "Platform/messagebox.h"

namespace {

// The blanks a "%s" read skips, in the C locale.
bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

// The caller's buffer, filled only as far as it reaches.
struct LineBuffer {
  char *text;
  size_t size;
  size_t length;

  void Put(char c) {
    if (length + 1 < size) {
      text[length++] = c;
      text[length] = '\0';
    }
  }
};

struct WordReader {
  FILE *file;
  bool failed;

  int Next() {
    int c = std::getc(file);
    if (c == EOF && std::ferror(file)) failed = true;
    return c;
  }

  // Skips blanks and line ends and reads one word into `line`, after a single
  // blank when `joined`. Returns the character that ended the word (a blank, a
  // line end or EOF), or EOF before any word; `startsComment` tells whether
  // the word begins with "//".
  int ReadWord(LineBuffer &line, bool joined, bool *gotWord, bool *startsComment) {
    int c = Next();
    while (c != EOF && IsBlank(c)) c = Next();
    *gotWord = c != EOF;
    if (!*gotWord) return EOF;
    int first = c;
    c = Next();
    if (startsComment) *startsComment = first == '/' && c == '/';
    if (joined) line.Put(' ');
    line.Put(static_cast<char>(first));
    while (c != EOF && !IsBlank(c)) {
      line.Put(static_cast<char>(c));
      c = Next();
    }
    return c;
  }
};

int ReportFailure() {
  ShowMessageBox("Could not read line", "ERROR");
  return 1;
}

}  // namespace

int ReadLine(FILE *file, char *out, size_t outSize) {
  LineBuffer line{out, out ? outSize : 0, 0};
  if (line.size > 0) out[0] = '\0';
  // The failure was shown when it happened; from then on the stream is over.
  if (!file || std::ferror(file)) return -1;

  WordReader reader{file, false};
  bool gotWord = false;
  bool comment = false;
  int after = reader.ReadWord(line, false, &gotWord, &comment);
  if (reader.failed) return ReportFailure();
  if (!gotWord) return -1;
  if (after == EOF || IsLineEnd(after)) return 1;

  if (comment) {
    int c = reader.Next();
    while (c != EOF && !IsLineEnd(c)) c = reader.Next();
    if (reader.failed) return ReportFailure();
    return 2;
  }

  // The blank after a word is not a line end, so the line goes on: with the
  // next word, even if that stands on a following line.
  for (;;) {
    after = reader.ReadWord(line, true, &gotWord, nullptr);
    if (reader.failed) return ReportFailure();
    if (!gotWord || after == EOF || IsLineEnd(after)) return 1;
  }
}

int CheckHResult(ResultCode result) { return result >= 0 ? 1 : 0; }
