// The option menu on a board in mode 13h with the built-in font, no
// background pictures (the frame is cleared instead) and a sample table of
// known addresses.
#include "play/option_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "flatmem/flat_memory.h"
#include "support/test_board.h"

namespace knuffix::play {
namespace {

// Builds the menu with its real collaborators and drives it one frame at a time. The menu holds on
// to the other members, so it is declared last: members are built in declaration order and
// destroyed in reverse.
class OptionMenuTest : public ::testing::Test {
 public:
  static constexpr uint8_t kTextColour = 15;
  static constexpr uint32_t kSampleBase = 0x200000;

  OptionMenuTest()
      : board(knuffix::testing::MakeBoard()),
        flat(*board),
        graphics(*board, flat),
        timer(*board),
        mouse(*board),
        sound(*board, flat),
        background(*board, graphics),
        menu(*board, graphics, mouse, timer, sound, background, resources, settings, textColour, startGameFlag) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 4 * 1024 * 1024);
    graphics.InitGraphics();
    graphics.SetGraphMode(0x13);
    mouse.ResetMouse();
    // Each sample gets its own address, 0x1000 apart, so BokOnChannel can tell by the address
    // which one a channel plays; sample 3 lies at 0x203000.
    for (size_t i = 0; i < resources.samples.size(); ++i)
      resources.samples[i] = sound::Sample{uint32_t(kSampleBase + i * 0x1000), 1000, 211, false};
    resources.titleFont = resources.textFont = graphics::Graphics::kBuiltinFontSlot;
    for (size_t i = 0; i < 768; ++i) graphics.paletteArray[i] = uint8_t(i % 64);
    background.BuildSineTables();
    // The word pictures are drawn in whichever font is selected, so the title font comes first and
    // the text font follows for the rest. The layout comes after the pictures because the rows are
    // as high as the pictures plus a margin.
    graphics.SelectFont(resources.titleFont);
    menu.RenderMenuItemPictures();
    graphics.SelectFont(resources.textFont);
    menu.LayOutItems();
    menu.ResetMenuState();
    sound.SetMasterVolume(settings.volume);
  }

  // Mode 13h has one byte a pixel and 320 a line: (5, 2) is at offset 645.
  uint8_t Pixel(int x, int y) const {
    return board->mem.Read8(graphics.frameBuffer + uint32_t(y) * 320 + uint32_t(x));
  }
  // The middle line of a word's row, so a mouse placed there is sure to hit that word.
  int RowOf(int item) const { return (menu.items[size_t(item)].top + menu.items[size_t(item)].bottom) / 2; }
  void Move(int x, int y) { board->mouse.HostMoveTo(x, y); }
  // One frame, ended by the wait for the next one, as the menu's loop does.
  void Frame() {
    menu.RunMenuFrame();
    board->mouse.OnProgramWait();
  }
  // A press and a release of a button, each seen by one frame.
  void Click(int button = 0) {
    board->mouse.HostButton(button, true);
    Frame();
    board->mouse.HostButton(button, false);
    Frame();
  }
  // Needs a closed slider. The first frame lets the hit test select the word under the mouse, and
  // the release in Click then acts on it. A failed ASSERT leaves only this helper, not the test
  // that called it.
  void OpenSlider(int item) {
    Move(160, RowOf(item));
    Frame();
    Click();
    ASSERT_TRUE(menu.sliderOpen);
    ASSERT_EQ(menu.selected, item);
  }
  bool BokOnChannel(int channel) const {
    const sound::Channel& c = sound.channels[size_t(channel)];
    return !c.free && c.address == resources.samples[shell::kBok].address;
  }

  std::unique_ptr<platform::Board> board;
  flatmem::FlatMemory flat;
  graphics::Graphics graphics;
  input::Timer timer;
  input::Mouse mouse;
  sound::Sound sound;
  Background background;
  shell::Resources resources;
  shell::Settings settings;
  uint8_t textColour = kTextColour;
  bool startGameFlag = false;
  OptionMenu menu;
};

TEST_F(OptionMenuTest, WordsBecomePicturesWithAShadowAndStandCentredInAColumn) {
  for (int k = 0; k < OptionMenu::kItems; ++k) {
    const graphics::Picture& p = menu.menuItemPictures[size_t(k)];
    const std::string& title = menu.items[size_t(k)].title;
    // The two extra pixels each way make room for the shadow.
    EXPECT_EQ(p.width, graphics.TextWidth(title) + 2) << title;
    EXPECT_EQ(p.height, graphics.TextHeight(title) + 2) << title;
    std::vector<uint8_t> px(size_t(p.width) * p.height);
    board->mem.ReadBlock(p.data, px.data(), px.size());
    EXPECT_NE(std::count(px.begin(), px.end(), OptionMenu::kWordColour), 0) << title;
    EXPECT_NE(std::count(px.begin(), px.end(), OptionMenu::kShadowColour), 0) << title;
    // The shadow lies 2 pixels down and right: the bottom-right corner holds shadow.
    EXPECT_EQ(std::count(px.end() - p.width, px.end(), OptionMenu::kWordColour), 0) << title;
  }
  // Six rows of height + 7 lines, centred on the 200 lines of the screen.
  const int h = menu.menuItemPictures[0].height;
  // With h = 10 the rows would be 17 lines apart, the first from (200 - 102) / 2 = 49 to 65 and
  // the next from 66, so no line between two words belongs to neither.
  for (int k = 0; k < OptionMenu::kItems; ++k) {
    EXPECT_EQ(menu.items[size_t(k)].top, (200 - 6 * (h + 7)) / 2 + k * (h + 7));
    EXPECT_EQ(menu.items[size_t(k)].bottom, menu.items[size_t(k)].top + h + 6);
  }
}

TEST_F(OptionMenuTest, WordUnderTheMouseGrowsAndItsNeighboursShrinkByDistance) {
  Move(10, RowOf(3));
  Frame();
  EXPECT_EQ(menu.selected, 3);
  // The words above were passed before the hit test moved the selection.
  EXPECT_EQ(menu.items[0].zoom, 100);
  EXPECT_EQ(menu.items[3].zoom, 100);
  EXPECT_EQ(menu.items[4].zoom, 97);  // three points a frame toward 87
  Frame();
  EXPECT_EQ(menu.items[0].zoom, 97);
  for (int i = 0; i < 20; ++i) Frame();
  // Each step away from the selection costs 13 points: 87, 74, 61. The farthest word has 39 points
  // to go, 13 frames at three a frame, so the 22 frames run so far are enough to settle.
  const int16_t expected[] = {61, 74, 87, 100, 87, 74};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(menu.items[size_t(k)].zoom, expected[k]) << k;

  // The selected word is drawn at 110 %, centred in its row.
  const graphics::Picture& p = menu.menuItemPictures[3];
  const int w = p.width * 110 / 100;
  const int left = (320 - w) / 2;
  // Starting values outside the screen, so a row without a single word pixel fails the checks
  // below.
  int first = 320, last = -1;
  for (int y = menu.items[3].top; y <= menu.items[3].bottom; ++y)
    for (int x = 0; x < 320; ++x)
      if (Pixel(x, y) == OptionMenu::kWordColour || Pixel(x, y) == OptionMenu::kShadowColour) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  EXPECT_EQ(first, left);
  // The last column of the word is left + w - 1; up to two columns before it may stay empty after
  // scaling.
  EXPECT_GE(last, left + w - 3);
  EXPECT_LT(last, left + w);
}

TEST_F(OptionMenuTest, CrosshairHasFourArmsAroundTheMouse) {
  Move(30, 20);
  Frame();
  // The ends of the four arms: 2 to 11 pixels from the mouse sideways, 2 to 10 up and down. The
  // second list takes the gap in the middle and points just past the ends.
  for (auto [x, y] : {std::pair{19, 20}, {28, 20}, {32, 20}, {41, 20}, {30, 10}, {30, 18}, {30, 22}, {30, 30}})
    EXPECT_EQ(Pixel(x, y), kTextColour) << x << "," << y;
  for (auto [x, y] : {std::pair{30, 20}, {29, 20}, {31, 20}, {30, 19}, {30, 21}, {18, 20}, {30, 31}})
    EXPECT_NE(Pixel(x, y), kTextColour) << x << "," << y;
}

TEST_F(OptionMenuTest, ClickActsOnReleaseOnTheWordSelectedThen) {
  Move(160, RowOf(1));
  Frame();
  board->mouse.HostButton(0, true);
  Frame();
  // The move and the release reach the menu in the same frame, so the selection has to follow the
  // mouse before the click is acted on. Acting on word 1, where the press was, would open a slider
  // instead of quitting.
  Move(160, RowOf(5));
  board->mouse.HostButton(0, false);
  Frame();
  EXPECT_TRUE(menu.quitChosen);
  EXPECT_FALSE(menu.sliderOpen);
  EXPECT_TRUE(BokOnChannel(0));

  menu.ResetMenuState();
  Move(160, RowOf(0));
  Frame();
  Click();
  EXPECT_TRUE(menu.startChosen);
  EXPECT_FALSE(menu.quitChosen);
}

// One left click on an open slider, and the whole settings afterwards, so that a change to a
// neighbouring setting is caught too.
struct SliderCase {
  int item;
  int openMouseX;  // where opening puts the mouse
  int applyAtX;    // where the left click lands
  shell::Settings expected;
};

TEST_F(OptionMenuTest, LeftClickWritesTheSliderValueIntoTheSettings) {
  const shell::Settings d;  // 63, 70, 4, 75
  // The track is 290 pixels for the slider's maximum, so one step is 290 / 25 = 11.6 pixels for
  // item 1. Each item turns the slider value v into its setting differently: item 1 writes 1820 /
  // (25 + v), item 2 writes v + 2 (9 gives 11), item 3 writes 50 + 5v (8 gives 90), and item 4
  // writes v itself.
  const SliderCase cases[] = {
      {1, 12, 12, {63, 70, 4, 75}},  // default speed opens at v = 1 and writes 70 again
      {1, 12, 319, {63, 36, 4, 75}},  // the right edge gives at most 25: 1820 / 50
      {1, 12, 0, {63, 73, 4, 75}},
      {2, 32, 145, {63, 70, 11, 75}},  // 145 / 16.1 = 9
      {3, 181, 290, {63, 70, 4, 90}},
      {3, 181, 40, {63, 70, 4, 55}},   // 40 / 36.25 = 1.1
      {4, 290, 100, {22, 70, 4, 75}},  // 100 / 4.6 = 21.7
      {4, 290, 0, {0, 70, 4, 75}},
  };
  for (const SliderCase& c : cases) {
    settings = d;
    menu.ResetMenuState();
    OpenSlider(c.item);
    EXPECT_EQ(board->mouse.X(), c.openMouseX) << "item " << c.item;
    Move(c.applyAtX, RowOf(c.item));
    Click();
    EXPECT_FALSE(menu.sliderOpen);
    EXPECT_EQ(settings, c.expected) << "item " << c.item << " at x " << c.applyAtX;
    // Only the volume slider may touch the master volume; for the other items it must still be the
    // 63 set by the constructor.
    EXPECT_EQ(sound.masterVolume, c.item == 4 ? settings.volume : 63);
  }
}

TEST_F(OptionMenuTest, RightButtonEscAndQuitCloseTheSliderWithoutAChange) {
  enum Close { kRight, kEsc, kQuit };
  for (Close how : {kRight, kEsc, kQuit}) {
    // Values unlike the defaults, so that falling back to the defaults would not pass for leaving
    // the settings alone. The sound module keeps its own volume and has to be set to match.
    settings = shell::Settings{40, 50, 10, 60};
    sound.SetMasterVolume(40);
    menu.ResetMenuState();
    OpenSlider(4);
    // 319 / 4.6 is about 69, which is held at the maximum of 63.
    Move(319, RowOf(4));
    Frame();
    EXPECT_EQ(sound.masterVolume, 63);  // the preview is heard at once
    if (how == kRight) {
      Click(1);
    } else if (how == kEsc) {
      board->keyboard.Push(0x01, 27);
      Frame();
    } else {
      board->RequestQuit();
      Frame();
      EXPECT_TRUE(menu.quitChosen);
    }
    EXPECT_FALSE(menu.sliderOpen) << how;
    EXPECT_EQ(settings, (shell::Settings{40, 50, 10, 60})) << how;
    // The preview changed the sound but not the settings, so closing has to bring the old volume
    // back.
    EXPECT_EQ(sound.masterVolume, 40) << how;
  }
}

TEST_F(OptionMenuTest, VolumeSliderKnocksOnEveryChangeOfTheValue) {
  OpenSlider(4);
  // Drops whatever the opening click left playing, so that a busy channel 0 can only come from the
  // slider.
  for (auto& c : sound.channels) c.free = true;
  Frame();  // the value it opened at: no knock
  EXPECT_TRUE(sound.channels[0].free);
  Move(100, RowOf(4));
  Frame();
  EXPECT_TRUE(BokOnChannel(0));
  EXPECT_EQ(sound.masterVolume, 22);
  // Freed by hand, as a knock still playing would hide whether the next frame starts another.
  sound.channels[0].free = true;
  Frame();  // unchanged
  EXPECT_TRUE(sound.channels[0].free);
}

TEST_F(OptionMenuTest, SliderShowsItsFrameLabelsAndKnob) {
  OpenSlider(2);
  Move(145, RowOf(2));
  Frame();
  // The track begins at x = 15, so the knob stands 15 pixels right of the mouse position for v.
  const int knob = 145 + 15;  // v = 9: 9 x 16.1 = 145
  EXPECT_EQ(Pixel(15, 190), OptionMenu::kWordColour);
  EXPECT_EQ(Pixel(305, 199), OptionMenu::kWordColour);
  EXPECT_EQ(Pixel(5, 195), OptionMenu::kWordColour);
  EXPECT_EQ(Pixel(knob, 195), kTextColour);
  EXPECT_EQ(Pixel(knob - 5, 190), kTextColour);
  EXPECT_EQ(Pixel(16, 191), OptionMenu::kWordColour);  // the dithered fill
  // Right of the knob there is no fill. For this point and the one above, x + y is odd (353 and
  // 207), so a checkerboard alone would colour both alike.
  EXPECT_NE(Pixel(knob + 2, 191), OptionMenu::kWordColour);
  int labelPixels = 0;
  for (int y = 181; y < 181 + graphics.TextHeight("W"); ++y)
    for (int x = 15; x < 60; ++x) labelPixels += Pixel(x, y) == OptionMenu::kWordColour;
  EXPECT_GT(labelPixels, 0);
}

TEST_F(OptionMenuTest, EnterStartsOnlyInMenuModeAndEscQuits) {
  OpenSlider(1);
  board->keyboard.Push(0x1C, 13);
  Frame();
  EXPECT_TRUE(menu.sliderOpen);
  EXPECT_FALSE(menu.startChosen);
  // The right button closes the slider, so the same key now reaches the menu itself.
  Click(1);
  board->keyboard.Push(0x1C, 13);
  Frame();
  EXPECT_TRUE(menu.startChosen);
  // The menu is not reset in between: Esc has to replace the start already chosen.
  board->keyboard.Push(0x01, 27);
  Frame();
  EXPECT_FALSE(menu.startChosen);
  EXPECT_TRUE(menu.quitChosen);
}

TEST_F(OptionMenuTest, RunEndsAfterTheFrameOfTheChoiceAndFadesToBlack) {
  timer.InitTimer();
  timer.StartTimer();
  // Queued before the call, because RunOptionMenu returns only after a choice; the first frame
  // reads the key, hence the count of 1 below.
  board->keyboard.Push(0x1C, 13);
  EXPECT_TRUE(menu.RunOptionMenu());
  EXPECT_TRUE(startGameFlag);
  EXPECT_EQ(menu.menuFrame, 1);
  const auto& dac = board->vga.Dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](uint8_t v) { return v == 0; }));

  // The second run ends by the quit request alone and has to clear the flag that the first run
  // set.
  board->RequestQuit();
  EXPECT_FALSE(menu.RunOptionMenu());
  EXPECT_FALSE(startGameFlag);
  EXPECT_EQ(settings, shell::Settings{});
}

}  // namespace
}  // namespace knuffix::play
