// The error box's text: bytes that are not UTF-8 stay visible, and long messages break into lines.
#include "platform/ErrorBox.h"

#include <gtest/gtest.h>

#include "platform/TextRenderer.h"

namespace {

// Checks how an error message is made fit to show: ValidUtf8 swaps undecodable bytes for U+FFFD,
// whose three UTF-8 bytes are this constant, and WrapText cuts a message into lines no wider than
// a limit. WrapText gets its measuring function from the caller, so its breaks are tested with a
// plain byte count, while the replacement character is measured with the shared text renderer.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ErrorBoxTextTest, EveryByteThatIsNotUtf8BecomesAReplacementCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  // One replacement stands for one bad byte, not for one bad sequence: the cut E2 82 gives two.
  // The overlong case splits its literal because a hex escape would take the following b as one
  // more digit.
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
  // The width without the byte is the baseline; a renderer that skipped U+FFFD would give equal
  // widths.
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
  // The limit is inclusive: "aaa bbb" is exactly 7 wide and stays whole at 7, and the blank at a
  // break is dropped. A word that is too long starts its own line and its tail is filled up with
  // the next word, as in "h now".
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

}  // namespace
