// readme: README.DOC turned into UTF-8 for a Linux terminal, and the pager.
#include "readme_text.h"

#include <gtest/gtest.h>

#include <set>

namespace knuffix::readme {
namespace {

TEST(Readme, DosTextBecomesUtf8WithLinuxLineEnds) {
  struct Case {
    std::string dos, utf8;
  };
  // The bytes are DOS code page 437: 94h is ö, E1h is ß, 81h is ü. The literals are cut in two
  // after a hex escape because a following c or d would be read as another hex digit.
  const Case cases[] = {
      {"Aus neun L\x94" "chern\r\nSpa\xE1!\r\n", "Aus neun Löchern\nSpaß!\n"},
      {"Ende\r\n\x1A" "danach nichts", "Ende\n"},  // Ctrl+Z ends a DOS text
      {"\tEinger\x81" "ckt\r\n\r\n", "\tEingerückt\n\n"},
      {"\xC9\xCD\xBB", "╔═╗"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Text(c.dos), c.utf8) << c.utf8;
}

TEST(Readme, ThePagerIsTheUsersThenLessThenMoreAndNoneOffTheTerminal) {
  struct Case {
    bool toTerminal;
    const char* pagerVariable;
    std::set<std::string> installed;
    std::string pager;
  };
  // Null and an empty variable both count as unset, so the third row falls to more, as less is not
  // installed. An empty result means no pager; off the terminal it comes out even with the
  // variable set.
  const Case cases[] = {
      {true, "most -s", {"less", "more"}, "most -s"},
      {true, nullptr, {"less", "more"}, "less"},
      {true, "", {"more"}, "more"},
      {true, nullptr, {}, ""},
      {false, "most", {"less"}, ""},
  };
  for (const Case& c : cases) {
    auto onPath = [&](const std::string& name) { return c.installed.count(name) > 0; };
    EXPECT_EQ(ChoosePager(c.toTerminal, c.pagerVariable, onPath), c.pager)
        << c.toTerminal << " " << (c.pagerVariable ? c.pagerVariable : "(unset)");
  }
}

}  // namespace
}  // namespace knuffix::readme
