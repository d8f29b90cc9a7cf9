// The error box's text and geometry: bytes that are not UTF-8 stay visible, long messages break into lines,
// and the box fits its lines and the screen.
#include "platform/window/ErrorBoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/drawing/TextRenderer.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ErrorBoxTextTest, EveryByteThatIsNotUtf8BecomesAReplacementCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text", "Cannot open file qor0.bmp.", "Cannot open file qor0.bmp."},
      {"valid UTF-8 of two, three and four bytes", "caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x9A\x80",
       "caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x9A\x80"},
      {"a Latin-5 letter", "/tmp/caf\xE9/rudo02.wav", "/tmp/caf" + kReplacement + "/rudo02.wav"},
      {"an overlong slash",
       "a\xC0\xAF"
       "b",
       "a" + kReplacement + kReplacement + "b"},
      {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"a sequence cut at the end", "x\xE2\x82", "x" + kReplacement + kReplacement},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
      {"a lone continuation byte", "\x80", kReplacement},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.bytes), c.shown) << c.name;
}

TEST(ErrorBoxTextTest, AReplacementCharacterIsDrawnNotDropped) {
  TextRenderer& text = TextRenderer::Shared();
  const int without = text.Measure(13, "/tmp/caf/rudo02.wav").width;
  EXPECT_GT(text.Measure(13, ValidUtf8("/tmp/caf\xE9/rudo02.wav")).width, without);
}

// One unit of width a byte, so that the breaks can be counted.
int Bytes(std::string_view s) {
  return static_cast<int>(s.size());
}

TEST(ErrorBoxTextTest, LinesBreakAtBlanksInsideLongWordsAndAtLineFeeds) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Cannot open file qor0.bmp.", 100, {"Cannot open file qor0.bmp."}},
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"open /a/very/long/path now", 8, {"open", "/a/very/", "long/pat", "h now"}},
      {"one\ntwo three", 20, {"one", "two three"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},  // never inside a character
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, Bytes), c.lines) << c.text;
}

// The box's geometry for messages of a few sizes, each byte one unit wide and lines 10 units apart: as many
// lines as the screen holds (40 at most), the last one cut with an ellipsis; the box 12 + 32 (the icon) + 12
// + the widest line + 12 units wide, 240 at least, and 12 + the lines or the icon + 12 + 24 (OK) + 12 high,
// OK centred at its foot.
TEST(ErrorBoxLayoutTest, TheBoxFitsItsLinesAndTheScreenAndCentresOkAtItsFoot) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string full(440, 'x');
  constexpr int kWidest = 12 + 32 + 12 + 440 + 12;
  std::string sixtyLines;
  for (int i = 0; i < 60; ++i) sixtyLines += (i ? "\n" : "") + std::to_string(i);
  std::vector<std::string> forty;
  for (int i = 0; i < 40; ++i) forty.push_back(std::to_string(i));
  forty.back() += ellipsis;
  struct Case {
    const char* name;
    std::string message;
    int usableHeight;
    std::vector<std::string> lines;
    int width;
    int height;
  };
  const Case cases[] = {
      {"a short message", "Cannot open file qor0.bmp.", 768, {"Cannot open file qor0.bmp."}, 240, 92},
      {"a line of the widest", full, 768, {full}, kWidest, 92},
      {"a line wider than that", full + "yz", 768, {full, "yz"}, kWidest, 92},
      {"four lines, taller than the icon", "a\nb\nc\nd", 768, {"a", "b", "c", "d"}, 240, 100},
      {"not UTF-8", "caf\xE9", 768, {"caf" + kReplacement}, 240, 92},
      {"six lines on a screen 100 high", "a\nb\nc\nd\ne\nf", 100, {"a", "b", "c", "d" + ellipsis}, 240, 100},
      {"more lines than a box ever has", sixtyLines, 10000, forty, 240, 460},
      {"no room for a line: one, cut", full + " more", 0, {std::string(437, 'x') + ellipsis}, kWidest, 92},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ErrorBoxLayout layout = LayOutErrorBox(c.message, c.usableHeight, 10, Bytes);
    EXPECT_EQ(layout.lines, c.lines);
    EXPECT_EQ(layout.lineHeight, 10);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.ok.x, (c.width - 76) / 2);
    EXPECT_EQ(layout.ok.y, c.height - 12 - 24);
    EXPECT_EQ(layout.ok.width, 76);
    EXPECT_EQ(layout.ok.height, 24);
  }
}

TEST(ErrorBoxTextTest, ALongTextKeepsItsStartAndItsEndAroundAnEllipsis) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string e = "\xC3\xA9";  // two bytes
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {"shorter than both parts", "abcdef", "abcdef"},
      {"exactly both parts", "abcdefgh", "abcdefgh"},
      {"one byte longer", "abcdefghi", "abcd" + ellipsis + "fghi"},
      {"much longer", "abcd" + std::string(1000, 'x') + "wxyz", "abcd" + ellipsis + "wxyz"},
      {"a character across the start's end", "abc" + e + std::string(20, 'x') + "wxyz",
       "abc" + ellipsis + "wxyz"},
      {"a character across the end's start", "abcd" + std::string(20, 'x') + e + "xyz",
       "abcd" + ellipsis + "xyz"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepStartAndEnd(c.text, 4, 4), c.kept) << c.name;
}

// A missing cue in a start folder 128 kB deep: the box shows the message's start and the file's name,
// and lays out about 1 kB of it, in widths of a byte a unit and in the game's own font.
TEST(ErrorBoxLayoutTest, AMessageWithAVeryLongPathShowsItsStartAndTheFilesNameAndStaysSmall) {
  std::string folder;
  while (folder.size() < 128 * 1024) folder += "/orvex-start-folder";
  const std::string message = "Couldn't open " + folder + "/rudo02.wav: No such file or directory";
  TextRenderer& text = TextRenderer::Shared();
  const TextWidth font = [&text](std::string_view s) { return text.Measure(13, s).width; };
  struct Case {
    const char* name;
    TextWidth width;
    int lineHeight;
  };
  const Case cases[] = {
      {"a byte a unit", Bytes, 10},
      {"the game's font", font, text.Measure(13, "Ag").height},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ErrorBoxLayout layout = LayOutErrorBox(message, 768, c.lineHeight, c.width);
    std::string shown;
    for (const std::string& line : layout.lines) {
      EXPECT_LE(c.width(line), ErrorBoxLayout::kMaxTextWidth) << line;
      shown += line;
    }
    ASSERT_FALSE(layout.lines.empty());
    EXPECT_EQ(layout.lines.front().rfind("Couldn't open", 0), 0U) << layout.lines.front();
    EXPECT_NE(shown.find("/orvex-start-folder/rudo02.wav:"), std::string::npos) << shown;
    EXPECT_LE(shown.size(), 1024U + 3U);
  }
}

TEST(ErrorBoxLayoutTest, AFontWithoutHeightStillGivesLinesOneUnitApart) {
  const ErrorBoxLayout layout = LayOutErrorBox("a\nb", 768, 0, Bytes);
  EXPECT_EQ(layout.lineHeight, 1);
  EXPECT_EQ(layout.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(layout.height, 92);
}

}  // namespace
