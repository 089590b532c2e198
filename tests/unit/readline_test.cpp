// Reading the engine's word-list files line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Engine/util/ReadLine.h"
#include "Platform/messagebox.h"

namespace fs = std::filesystem;

namespace {

// Holds one ReadLine return code and the buffer text; equality looks at the text only when the
// code is 1, so comment reads (2) and end reads (-1) match by code alone.
struct Read {
  int result;
  std::string text;  // checked only for results of 1
  bool operator==(const Read &o) const {
    return result == o.result && (result != 1 || text == o.text);
  }
};

// Lets gtest print a failing Read as {code, "text"}.
std::ostream &operator<<(std::ostream &os, const Read &r) {
  return os << "{" << r.result << ", \"" << r.text << "\"}";
}

class ReadLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each message box is recorded as "caption: text" and answered Ok, so a box never blocks and
    // tests can check afterwards what was shown.
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.push_back(std::string(caption) + ": " + text);
      return MessageBoxAnswer::Ok;
    });
  }
  // Clears the handler so a later box cannot push into this fixture after it is destroyed.
  void TearDown() override { SetMessageBoxHandler({}); }

  // Every read of `content` until -1 (at most 20), with a buffer of bufferSize.
  std::vector<Read> ReadAll(const std::string &content, size_t bufferSize = 256) {
    FILE *f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    std::vector<Read> reads;
    // One byte more than the size handed to ReadLine, all set to '#'; the last byte is a sentinel
    // that must still be '#' after each read.
    std::vector<char> buffer(bufferSize + 1, '#');
    // The cap of 20 reads stops the loop if ReadLine never returns -1.
    for (int i = 0; i < 20; ++i) {
      int r = ReadLine(f, buffer.data(), bufferSize);
      EXPECT_EQ(buffer[bufferSize], '#') << "wrote past the buffer";
      // The text is copied from the buffer up to its first NUL.
      reads.push_back({r, buffer.data()});
      if (r == -1) break;
    }
    std::fclose(f);
    return reads;
  }

  std::vector<std::string> boxes;
};

TEST_F(ReadLineTest, LinesCommentsAndBlanks) {
  struct Case {
    const char *name;
    std::string content;
    std::vector<Read> reads;
  } cases[] = {
      {"blanks collapse", "A   b\tc\nnext\n", {{1, "A b c"}, {1, "next"}, {-1, ""}}},
      {"comment line", "// a note here\nCamera one\n", {{2, ""}, {1, "Camera one"}, {-1, ""}}},
      {"comment at the end without line end", "x\n// last words", {{1, "x"}, {2, ""}, {-1, ""}}},
      {"one-word comment is a word", "//note\ny\n", {{1, "//note"}, {1, "y"}, {-1, ""}}},
      {"only blank lines", "\n\n  \t\n\n", {{-1, ""}}},
      {"empty file", "", {{-1, ""}}},
      {"trailing blank runs on", "word \nnext\nlast\n", {{1, "word next"}, {1, "last"}, {-1, ""}}},
      {"leading blanks and blank lines", "\n\n   key = value\n", {{1, "key = value"}, {-1, ""}}},
      {"no final line end", "a b", {{1, "a b"}, {-1, ""}}},
      {"CRLF", "light 1\r\n// c\r\ncolour 0 0\r\n\r\nend\r\n",
       {{1, "light 1"}, {2, ""}, {1, "colour 0 0"}, {1, "end"}, {-1, ""}}},
      {"bare CR", "a b\rc\r", {{1, "a b"}, {1, "c"}, {-1, ""}}},
  };
  // The case name is printed with a mismatch, so a failure shows which input broke.
  for (const Case &c : cases) EXPECT_EQ(ReadAll(c.content), c.reads) << c.name;
  // None of these inputs is an error, so no box may appear.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReadLineTest, LongLineIsCutAndTheRestDropped) {
  // Buffer of 8: at most 7 characters and the terminator.
  std::vector<Read> expected = {{1, "alpha b"}, {1, "abcdefg"}, {1, "ok"}, {-1, ""}};
  // With a buffer of 8, "alpha beta gamma delta" keeps 7 characters, "alpha b", and the rest of
  // that line is dropped; the next read starts on the following line.
  EXPECT_EQ(ReadAll("alpha beta gamma delta\nabcdefghijklmnop\nok\n", 8), expected);
  // A comment longer than the buffer is still recognised and skipped whole.
  expected = {{2, ""}, {1, "o"}, {-1, ""}};
  // A buffer of 2 holds only "/" and the terminator, yet the comment is still skipped whole (code
  // 2); "ok" is then cut to "o".
  EXPECT_EQ(ReadAll("//x some very long comment words\nok\n", 2), expected);
}

TEST_F(ReadLineTest, ReadErrorIsShownOnceThenReadsAsEnd) {
  // Reading a folder fails with an error, not an end of file.
  fs::path dir = fs::temp_directory_path() / "brind_readline_dir";
  fs::create_directories(dir);
  // On POSIX, fopen on a folder succeeds, but reading from it fails with an error.
  FILE *f = std::fopen(dir.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buffer[32];
  // The failing first read still returns 1 and shows one box; every later read returns -1.
  EXPECT_EQ(ReadLine(f, buffer, sizeof buffer), 1);
  EXPECT_EQ(ReadLine(f, buffer, sizeof buffer), -1);
  EXPECT_EQ(ReadLine(f, buffer, sizeof buffer), -1);
  std::fclose(f);
  fs::remove_all(dir);
  // Exactly one box, so the failures after the first stay silent.
  EXPECT_EQ(boxes, std::vector<std::string>{"ERROR: Could not read line"});
}

TEST(CheckHResult, NegativeIsFailure) {
  // Zero and positive codes give 1 and negative codes give 0; the last value has its top bit set,
  // so it counts as negative.
  EXPECT_EQ(CheckHResult(0), 1);
  EXPECT_EQ(CheckHResult(1), 1);
  EXPECT_EQ(CheckHResult(-1), 0);
  EXPECT_EQ(CheckHResult(static_cast<ResultCode>(0x8876086Cu)), 0);
}

}  // namespace
