// The soak's checks must be able to fail: each is shown a good and a bad
// case of what it looks for.
#include <gtest/gtest.h>

#include "soak/pool_watch.h"
#include "soak/run_checks.h"
#include "soak/soak_plan.h"

namespace knuffix::soak {
namespace {

// Builds the record with the plan's own Bytes(), the same call that gives the soak its expected
// knuffix.cfg. Nothing here checks ranges, so values the menu cannot produce reach CfgProblem.
std::string Cfg(int volume, int frameTicks, int spawnChance, int32_t minPercent) {
  PlannedSettings s;
  s.volume = uint8_t(volume), s.frameTicks = uint16_t(frameTicks), s.spawnChance = uint16_t(spawnChance);
  s.minPercent = minPercent;
  return s.Bytes();
}

TEST(SoakChecks, KnowsTheRecordsTheMenuCanProduce) {
  struct Case {
    std::string bytes;
    bool ok;
  };
  // The good records include both ends of each range; a bad one has a single field out of order or
  // the wrong length. 70 + 256 shares its low byte with 70, so it is caught only if the high byte
  // is read as well.
  const Case cases[] = {
      {Cfg(63, 70, 4, 75), true},  {Cfg(0, 36, 2, 50), true},   {Cfg(63, 73, 20, 90), true},
      {Cfg(64, 70, 4, 75), false}, {Cfg(63, 35, 4, 75), false}, {Cfg(63, 74, 4, 75), false},
      {Cfg(63, 70, 1, 75), false}, {Cfg(63, 70, 21, 75), false}, {Cfg(63, 70, 4, 77), false},
      {Cfg(63, 70, 4, 45), false}, {Cfg(63, 70, 4, 95), false}, {Cfg(63, 70, 4, -75), false},
      {Cfg(63, 70 + 256, 4, 75), false}, {Cfg(63, 70, 4, 75) + "x", false}, {Cfg(63, 70, 4, 75).substr(0, 8), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CfgProblem(c.bytes).empty(), c.ok) << DescribeCfg(c.bytes);
}

TEST(SoakChecks, TellsTheSummaryFromEverythingElseOnStderr) {
  StderrSplit clean = SplitStderr("soak: games 4 (lost 1, won 0, outro 1, esc 1, quit 1), pool 40 blocks, 12 bytes free, unchanged\n");
  ASSERT_TRUE(clean.summary);
  EXPECT_EQ(clean.summary->games, 4);
  EXPECT_EQ(clean.summary->lost + clean.summary->won + clean.summary->outro, 2);
  EXPECT_EQ(clean.summary->esc, 1);
  EXPECT_TRUE(clean.summary->poolUnchanged);
  EXPECT_TRUE(clean.otherLines.empty());

  // The summary is found although it is not the first line, and the runtime error remains as the
  // one other line. This summary ends in "bytes free;", so the pool does not count as unchanged.
  StderrSplit bad = SplitStderr(
      "src/play/field.cpp:10:5: runtime error: index 9 out of bounds\n"
      "soak: games 2 (lost 2, won 0, outro 0, esc 0, quit 0), pool 40 blocks, 12 bytes free, changed after game 2: 41 blocks, 8 "
      "bytes free;\n");
  ASSERT_TRUE(bad.summary);
  EXPECT_FALSE(bad.summary->poolUnchanged);
  ASSERT_EQ(bad.otherLines.size(), 1u);
  EXPECT_FALSE(SplitStderr("==1==ERROR: LeakSanitizer: detected memory leaks\n").summary);
}

TEST(SoakChecks, WantsTheSettingsSavedAndTheClosingText) {
  const std::string saved = "Schreibe knuffix.cfg...\n   knuffix.cfg erfolgreich gesichert.\nKnuffix erfolgreich beendet.\nDanke!\n";
  EXPECT_EQ(EndingProblem(saved), "");
  EXPECT_NE(EndingProblem("Starte Knuffix...\n"), "");
  EXPECT_NE(EndingProblem("Schreibe knuffix.cfg...\n   Konnte knuffix.cfg nicht sichern. Schreibfehler.\nDanke!\n"), "");
  // Cuts off the 7 characters of "Danke!" and its newline, so the saving is in order and only the
  // closing text is missing.
  EXPECT_NE(EndingProblem(saved.substr(0, saved.size() - 7)), "");
}

TEST(SoakChecks, PoolWatchNamesTheFirstGameAfterWhichThePoolDiffers) {
  PoolState startUp{100, {{0x100000, 4}, {0x100004, 64000}, {0x200000, 4}}};
  PoolState grown = startUp;
  // 0x100004 + 64000 is 0x10FA04: the new block begins where the second one ends, so the list
  // stays in address order. 100 - 16 gives the 84 free bytes expected below.
  grown.blocks.insert(grown.blocks.begin() + 2, {0x10FA04, 16});
  grown.freeBytes -= 16;
  PoolWatch watch;
  // This look only sets the yardstick: its Lost is not counted, so the summary must say lost 0.
  watch.Look(startUp, GameEnd::Lost);
  watch.Look(startUp, GameEnd::Esc);
  EXPECT_TRUE(watch.Unchanged());
  watch.Look(grown, GameEnd::Outro);
  watch.Look(startUp, GameEnd::Quit);
  EXPECT_EQ(watch.Games(), 3);
  EXPECT_FALSE(watch.Unchanged());
  const std::string s = watch.Summary();
  EXPECT_NE(s.find("(lost 0, won 0, outro 1, esc 1, quit 1)"), std::string::npos) << s;
  EXPECT_NE(s.find("changed after game 2: 4 blocks, 84 bytes free;"), std::string::npos) << s;
  EXPECT_EQ(s.find("game 3"), std::string::npos) << s;
}

}  // namespace
}  // namespace knuffix::soak
