// Reader of the tagged catalogue files under Data\.
//
// The files are blank-separated words: a record opens with a tag word such as
// "<ENGINE>", holds "KEY = VALUE" entries and closes with "</ENGINE>"; words
// between records are skipped, so comments may stand there. Tags and keys are
// compared without regard to case. Words are read whole into strings, so a
// value of any length is seen at its full length before a caller holds it to
// its field; '\r' is a blank like any other, so CRLF files read the same.
//
// ReadRecords runs the loop shared by every catalogue: find an open tag, reset
// the record, apply its entries up to the close tag or the end of the file,
// check it and store it at the index its id names. It stops at the first bad
// record with a message box captioned "ERROR".
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/messagebox.h"
#include "Platform/types.h"

class CtagReader {
 public:
  enum Result { Error = -2, EndOfFile = -1 };

  explicit CtagReader(FILE *file) : file(file) {}

  // One word: 1, or EndOfFile, or Error when the stream failed.
  int ReadWord(std::string &word);

  // One "KEY = VALUE" entry, counted like a formatted scan: 2 when both were
  // read, 1 when only the key was (no '=' after it, or the file ended), else
  // EndOfFile or Error. Without '=' nothing after the key is consumed.
  int ReadEntry(std::string &key, std::string &value);

  // Reads every record of the file into table (already sized to the number of
  // open tags). setField applies one entry and returns null, or the text of
  // the box to show when the value does not fit its field; isValid judges the
  // finished record. Returns 1, or 0 after showing one box.
  template <typename Record, typename SetField, typename IsValid>
  int ReadRecords(std::vector<Record> &table, const char *openTag, const char *closeTag,
                  const Record &defaults, SetField setField, IsValid isValid,
                  const char *problemText, const char *invalidText);

  static bool SameText(const std::string &a, const char *b);
  // Whole-number and float values as the C library reads them ("12abc" is 12,
  // "abc" is 0); whole numbers beyond i32 are held to its range, and a float
  // that is not a finite f32 reads as 0.
  static i32 ToInt(const std::string &text);
  static f32 ToFloat(const std::string &text);
  // Copies text into a fixed field when it fits (at most size - 1 characters),
  // with '_' turned into a blank when asked. False when it does not fit.
  static bool CopyField(char *field, size_t size, const std::string &text, bool underscoresAreBlanks);

 private:
  int SkipBlanks();  // the next character (left unread), or EndOfFile / Error

  FILE *file;
};

// The number of words of the whole file equal to tag (any case); the file is
// rewound afterwards.
u32 CountTags(FILE *file, const char *tag);

template <typename Record, typename SetField, typename IsValid>
int CtagReader::ReadRecords(std::vector<Record> &table, const char *openTag, const char *closeTag,
                            const Record &defaults, SetField setField, IsValid isValid,
                            const char *problemText, const char *invalidText) {
  std::string word, key, value;
  for (;;) {
    int got = ReadWord(word);
    if (got == EndOfFile) return 1;
    if (got == Error) {
      ShowMessageBox(problemText, "ERROR");
      return 0;
    }
    if (!SameText(word, openTag)) continue;

    Record record = defaults;
    for (;;) {
      int entry = ReadEntry(key, value);
      if (entry == EndOfFile) break;
      if (entry == Error) {
        ShowMessageBox(problemText, "ERROR");
        return 0;
      }
      if (SameText(key, closeTag)) break;
      if (entry != 2) continue;
      if (const char *tooLarge = setField(record, key, value)) {
        ShowMessageBox(tooLarge, "ERROR");
        return 0;
      }
    }

    // An id that does not index the table would be stored out of bounds.
    if (!isValid(record) || record.id < 0 || static_cast<size_t>(record.id) >= table.size()) {
      ShowMessageBox(invalidText, "ERROR");
      return 0;
    }
    table[static_cast<size_t>(record.id)] = record;
  }
}
