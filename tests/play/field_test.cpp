/*
 * Drives the playfield one call at a time, without the game loop: rats are spawned, advanced frame
 * by frame, killed with the scythe, located by screen position and drawn. The tests write rat
 * slots, blood levels and settings directly, then compare the slots, counters, sound channels and
 * pixels that result. One index from 0 to 8 names the same hole in all of these tables. Spawning
 * is checked against a second generator with the same seed, so the number and order of random
 * draws are part of what must hold.
 */
#include "play_fixture.h"

namespace knuffix::play::test {
namespace {

using FieldTest = PlayTest;

// SpawnRat draws 200, then 9 per try, then 3, 3 and 4, in that order: a
// twin generator with the same seed, drawing the same calls, must end in
// the same state and predict the new rat and its sound.
TEST_F(FieldTest, SpawnRatDrawsInItsOrder) {
  // A draw from 0 to 199 passes when it is not above spawnChance, so 199 lets each one through.
  settings.spawnChance = 199;  // a rat is attempted every frame
  for (int free : {0, 4, 8}) {
    // With a single empty hole, a try succeeds only when it draws exactly that hole's number.
    for (int h = 0; h < 9; ++h) field.rats[size_t(h)].state = h == free ? RatState::Empty : RatState::Looking;
    field.ratsTotal = 0;
    FreeChannels();
    random.Seed(uint32_t(1000 + free));
    RandomGenerator twin;
    twin.Seed(uint32_t(1000 + free));

    field.SpawnRat();

    // This check also takes the twin's first draw; without it, each later draw would be compared
    // one step out of place.
    ASSERT_LE(twin.Random(200), 199u);
    bool found = false;
    // Stops at the first hit, since SpawnRat draws no further hole once it has found an empty one.
    for (int attempt = 0; attempt < 9 && !found; ++attempt) found = int(twin.Random(9)) == free;
    if (!found) {
      EXPECT_EQ(field.rats[size_t(free)].state, RatState::Empty);
      EXPECT_EQ(field.ratsTotal, 0);
      EXPECT_TRUE(Playing().empty());
    } else {
      // The initialisers run from left to right, so this order is the order of the draws. The stay
      // is 1 to 3 loops.
      uint32_t stay = twin.Random(3) + 1, kind = twin.Random(3), cry = twin.Random(4);
      const int sampleOf[4] = {shell::kAnnoy1, shell::kAnnoy1 + 1, shell::kAnnoy1 + 2, shell::kMuella};
      EXPECT_EQ(field.rats[size_t(free)], (RatSlot{0, 0, uint16_t(stay), RatState::Rising, uint8_t(kind)}));
      EXPECT_EQ(field.ratsTotal, 1);
      EXPECT_EQ(Playing(), std::vector<int>{sampleOf[cry]});
      EXPECT_EQ(sound.channels[0].priority, 255);
    }
    EXPECT_EQ(random.State(), twin.State()) << "hole " << free;
  }
}

TEST_F(FieldTest, SpawnRatDrawsOnceWhenTheChanceFails) {
  settings.spawnChance = 2;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    random.Seed(seed);
    RandomGenerator twin;
    twin.Seed(seed);
    // Skips the seeds whose first draw, 0 to 2, would go on to look for a hole.
    if (twin.Random(200) <= 2) continue;
    field.SpawnRat();
    EXPECT_EQ(random.State(), twin.State());
    EXPECT_EQ(field.ratsTotal, 0);
  }
}

TEST_F(FieldTest, AFullFieldGivesUpAfterNineTries) {
  settings.spawnChance = 250;
  for (auto& rat : field.rats) rat.state = RatState::Sinking;
  auto before = field.rats;
  RandomGenerator twin;
  // The test does not seed the field's generator, so this number must equal the seed it starts
  // with.
  twin.Seed(12345);
  field.SpawnRat();
  // One draw for the chance and nine for holes, with none for stay, kind or cry.
  for (int i = 0; i < 10; ++i) twin.Random(i == 0 ? 200 : 9);
  EXPECT_EQ(random.State(), twin.State());
  EXPECT_EQ(field.rats, before);
  EXPECT_EQ(field.ratsTotal, 0);
}

// The pictures of each state and how long each stays, frame by frame.
TEST_F(FieldTest, AdvanceRatsPlaysEachStateToItsEnd) {
  struct Case {
    RatSlot start;
    std::vector<uint16_t> frames;  // frame after each AdvanceRats until Empty
  };
  std::vector<uint16_t> looking;
  for (uint16_t f = 6; f <= 14; ++f) looking.push_back(f);
  // Rising 0..4 two frames each; looking 5..14 twice (stayLoops 1); sinking 4..1.
  std::vector<uint16_t> visit = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
  // Looking begins at frame 5, already listed as the end of rising. Each round therefore adds 6 to
  // 14 and then its successor: 5 when another round follows, 4 when the rat starts to sink. That
  // makes 10 + 20 + 8 = 38 frames in all.
  for (int round = 0; round < 2; ++round) {
    visit.insert(visit.end(), looking.begin(), looking.end());
    visit.push_back(round == 0 ? 5 : 4);
  }
  for (uint16_t f : {4, 3, 3, 2, 2, 1, 1, 0}) visit.push_back(f);
  // The last number in each list is the frame left in the slot by the call that empties it.
  std::vector<Case> cases = {
      {{0, 0, 1, RatState::Rising, 2}, visit},
      {{0, 15, 0, RatState::Squashed, 1}, {15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 18, 18, 18, 18, 19}},
      {{0, 20, 0, RatState::Beheaded, 0},
       {20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29}},
  };
  for (const Case& c : cases) {
    field.EmptyRatSlots();
    field.rats[3] = c.start;
    std::vector<uint16_t> seen;
    // The limit of 100 ends the loop if a slot never empties; the longest list here has 38 frames.
    for (int i = 0; i < 100 && field.rats[3].state != RatState::Empty; ++i) {
      field.AdvanceRats();
      seen.push_back(field.rats[3].frame);
    }
    EXPECT_EQ(seen, c.frames) << int(c.start.state);
    for (int h = 0; h < 9; ++h)
      if (h != 3) {
        EXPECT_EQ(field.rats[size_t(h)].state, RatState::Empty);
      }
  }
}

// A whole unhurt visit lasts 18 + 10 x (stayLoops + 1) frames.
TEST_F(FieldTest, AnUnhurtVisitLastsByItsLoops) {
  // Rising takes 10 frames and sinking 8, so three loops give 18 + 10 x 4 = 58.
  for (uint16_t loops : {1, 2, 3}) {
    field.EmptyRatSlots();
    field.rats[0] = RatSlot{0, 0, loops, RatState::Rising, 0};
    int frames = 0;
    while (field.rats[0].state != RatState::Empty && frames < 200) {
      field.AdvanceRats();
      ++frames;
    }
    EXPECT_EQ(frames, 18 + 10 * (loops + 1));
  }
}

TEST_F(FieldTest, ScytheKillTakesOnlyLivingRats) {
  struct Case {
    RatState state;
    bool killed;
  };
  for (Case c : {Case{RatState::Empty, false}, Case{RatState::Rising, true}, Case{RatState::Looking, true},
                 Case{RatState::Sinking, true}, Case{RatState::Squashed, false}, Case{RatState::Beheaded, false}}) {
    field.EmptyRatSlots();
    field.bloodLevel.fill(0);
    field.ratsHit = 0;
    field.hitsThisSecond = 2;
    FreeChannels();
    // The tick starts at 1 so that its reset to 0 by a kill can be seen.
    field.rats[7] = RatSlot{1, 3, 2, c.state, 1};
    field.ScytheKill(7);
    EXPECT_EQ(field.rats[7].state == RatState::Beheaded && field.rats[7].frame == 20, c.killed) << int(c.state);
    EXPECT_EQ(field.ratsHit, c.killed ? 1 : 0);
    EXPECT_EQ(field.bloodLevel[7], c.killed ? 1 : 0);
    EXPECT_EQ(field.hitsThisSecond, 2);  // only the hammer counts toward the bonus
    if (c.killed) {
      EXPECT_EQ(field.rats[7].tick, 0);
      ASSERT_EQ(Playing().size(), 1u);
      EXPECT_GE(Playing()[0], shell::kAua1);
      EXPECT_LE(Playing()[0], shell::kAua1 + 11);
    }
  }
  field.ScytheKill(9);  // beyond the field: nothing
  EXPECT_EQ(field.ratsHit, 0);
}

TEST_F(FieldTest, BloodStopsAtSix) {
  for (int kill = 0; kill < 8; ++kill) {
    // The kill before left the slot Beheaded, which ScytheKill ignores, so the rat has to be
    // revived each time. The hits go on counting to 8 after the blood has stopped.
    field.rats[2].state = RatState::Looking;
    field.ScytheKill(2);
  }
  EXPECT_EQ(field.bloodLevel[2], 6);
  EXPECT_EQ(field.ratsHit, 8);
}

// Borders belong to their hole; the rectangles do not overlap.
TEST_F(FieldTest, HoleAtCountsBordersAsInside) {
  struct Case {
    int x, y, hole;
  };
  // Hole 0 reaches to x = 192 and starts at y = 99, both included: one pixel further right or up
  // belongs to no hole.
  for (Case c : {Case{142, 99, 0}, Case{192, 117, 0}, Case{193, 117, -1}, Case{142, 98, -1}, Case{41, 146, 3},
                 Case{40, 146, -1}, Case{169, 184, 8}, Case{169, 185, -1}, Case{0, 0, -1}}) {
    EXPECT_EQ(field.HoleAt(c.x, c.y), c.hole) << c.x << "," << c.y;
  }
  for (int a = 0; a < 9; ++a)
    for (int b = a + 1; b < 9; ++b) {
      const HoleRect &p = field.holeRects[size_t(a)], &q = field.holeRects[size_t(b)];
      // The comparisons are strict because borders count as inside: two rectangles sharing an edge
      // would both claim its pixels.
      EXPECT_TRUE(p.x2 < q.x1 || q.x2 < p.x1 || p.y2 < q.y1 || q.y2 < p.y1) << a << " " << b;
    }
}

// Blood, then the ring, then the rats, each where its tables put it.
TEST_F(FieldTest, DrawFieldPlacesBloodRingAndRats) {
  // Level 3 draws picture 2, as level 0 means no blood and has no picture.
  resources.bloodPictures[2] = Solid(4, 3, 90);
  resources.ratPictures[1][7] = Solid(2, 2, 91);
  resources.ratOffsets[1][7] = {100, 80};
  field.bloodLevel[5] = 3;
  field.rats[4] = RatSlot{0, 7, 0, RatState::Looking, 1};
  graphics.ClearFrame(0);
  field.DrawField(150, 140);  // over hole 4

  EXPECT_EQ(Pixel(225, 130), 90);  // bloodPositions[5]
  EXPECT_EQ(Pixel(228, 132), 90);
  // The top left pixel of the 2 by 2 rat is at (103, 80), and the next line checks its bottom
  // right.
  EXPECT_EQ(Pixel(100 + 2 + 1, 80 - 1 + 1), 91);  // offset + ratOrigins[4] + 1
  EXPECT_EQ(Pixel(104, 81), 91);
  int ring = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (Pixel(x, y) == Playfield::kRingColour) {
        ++ring;
        EXPECT_NEAR(y, 126 + 15, 13);  // round bloodPositions[4] + (32, 15)
        EXPECT_NEAR(x, 131 + 32, 31);
      }
  // Without a minimum count, the position checks above would also pass if no ring were drawn.
  EXPECT_GT(ring, 100);

  graphics.ClearFrame(0);
  field.DrawField(0, 0);  // beside every hole: no ring
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_NE(Pixel(x, y), Playfield::kRingColour);
}

}  // namespace
}  // namespace knuffix::play::test
