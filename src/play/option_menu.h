// The option menu, the game's screen between games: six words in the title
// font over the turning background, the word under the mouse grown to
// 110 % and its neighbours shrinking with their distance. START and Enter
// start a game, BEENDEN, Esc and a quit request end the program; the four
// settings open a slider at the bottom of the screen, which a left click
// applies and the right button or Esc leave unchanged.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "graphics/graphics.h"
#include "graphics/picture.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "platform/pc/board.h"
#include "play/background.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"

namespace knuffix::play {

struct MenuItem {
  std::string title;
  std::string leftLabel, rightLabel;  // the slider's ends
  int32_t sliderMax = 0;              // 0: the item opens no slider
  int16_t top = 0, bottom = 0;        // the item's rows, inclusive
  int16_t zoom = 100;                 // per cent
  int16_t targetZoom = 100;
};

class OptionMenu {
 public:
  enum ItemIndex : int16_t { kStart = 0, kSpeed = 1, kRats = 2, kMinShare = 3, kVolume = 4, kQuit = 5 };
  static constexpr int kItems = 6;
  static constexpr uint8_t kShadowColour = 75;
  static constexpr uint8_t kWordColour = 225;  // the words, the slider's frame and labels
  static constexpr uint16_t kFrameTicks = 60;  // about 30 frames a second
  static constexpr int kBackgroundPictures = 30;
  static constexpr int16_t kSelectedZoom = 110;
  static constexpr uint8_t kFadeStep = 5;

  OptionMenu(platform::Board& board, graphics::Graphics& graphics, input::Mouse& mouse, input::Timer& timer,
             sound::Sound& sound, Background& background, const shell::Resources& resources,
             shell::Settings& settings, const uint8_t& textColour, bool& startGameFlag);

  // Once at start-up, in the graphics mode with the title font current.
  void RenderMenuItemPictures();
  // True: START was chosen; false: quit. Also sets startGameFlag.
  bool RunOptionMenu();

  // The parts of RunOptionMenu, in their order.
  void LayOutItems();
  // Copies the pictures' palette into fadePalette and fades it to black.
  void FadeToBlack();
  void ResetMenuState();
  // One frame up to ShowFrame and the counters after it; the caller waits.
  void RunMenuFrame();

  void DrawCrosshair();
  void PlaceSliderMouse(int32_t v);

  std::array<MenuItem, kItems> items;
  std::array<graphics::Picture, kItems> menuItemPictures{};

  // Menu state, set on every entry.
  int16_t selected = 0;
  bool sliderOpen = false;
  bool armed = false;  // a press of the left button waits for its release
  bool startChosen = false;
  bool quitChosen = false;
  int32_t angle = 0;
  int32_t menuFrame = 0;
  int32_t sliderValue = 0;
  int32_t sliderMax = 1;
  int32_t lastPreview = -1;  // the volume last heard in the volume slider
  uint8_t lastKey = 0;
  int16_t mouseX = 0, mouseY = 0;

 private:
  void DrawItem(int k);
  void MenuModeFrame();
  void SliderModeFrame();
  void DrawSlider();
  void OpenSlider();
  // Closes the slider; `apply` writes its value into the settings.
  void CloseSlider(bool apply);
  // The slider's starting value, taken from the settings.
  int32_t SliderValueFromSettings() const;

  platform::Board& board_;
  graphics::Graphics& graphics_;
  input::Mouse& mouse_;
  input::Timer& timer_;
  sound::Sound& sound_;
  Background& background_;
  const shell::Resources& resources_;
  shell::Settings& settings_;
  const uint8_t& textColour_;
  bool& startGameFlag_;
};

}  // namespace knuffix::play
