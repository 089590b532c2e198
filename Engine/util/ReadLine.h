// Line reader for the engine's word-list files (camera-script and light lists)
// and the success test of graphics results.
#pragma once
#include <cstddef>
#include <cstdio>

#include "Platform/types.h"

// Reads one line of words from `file` into `out` as the words joined by single
// blanks. Returns -1 at the end of the file before any word, 2 for a comment
// line (its first word starts with "//"; `out` then holds nothing useful) and
// 1 otherwise.
//
// Blank lines and leading blanks are skipped. A line ends at "\n" or "\r", so
// files written with CRLF read like any other. When the line's last word is
// followed by blanks, the line runs on into the next one. A one-word line that
// is only "//..." is read as a word, not as a comment.
//
// `out` never receives more than outSize - 1 characters and is always
// terminated; the rest of a longer line is read and dropped.
//
// A read error is shown once ("Could not read line") and that call returns 1;
// every later call on the same stream returns -1, so a caller reading until -1
// always stops.
int ReadLine(FILE *file, char *out, size_t outSize);

// Result code of a graphics call: negative means failure.
using ResultCode = i32;

// 1 when `result` is not negative, else 0.
int CheckHResult(ResultCode result);
