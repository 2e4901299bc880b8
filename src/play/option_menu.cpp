/*
 * Runs the menu between games and writes the player's choices into the shared settings.
 * RenderMenuItemPictures must have run first, since the layout takes its row heights from those
 * pictures. Each frame reads the mouse once and then goes to one of two modes: the word list,
 * where rows pick the selected item, or the slider, where the mouse column sets a value for the
 * item selected before. The loop ends when startChosen or quitChosen is set, and the later steps
 * of a frame keep the two from being set together.
 */
#include "play/option_menu.h"

#include <algorithm>
#include <cstdlib>

#include "play/game_numbers.h"
#include "play/keys.h"
#include "play/layout.h"
#include "play/real.h"

namespace knuffix::play {

namespace {

// Where the slider's frame, bar and labels lie.
constexpr int16_t kSliderLeft = 15, kSliderRight = 305;
constexpr int16_t kBarTop = 190, kBarBottom = 199;
constexpr int16_t kLabelY = 181;
constexpr int16_t kFrameLeft = 5, kFrameRight = 315, kFrameBottom = 195;

std::array<MenuItem, OptionMenu::kItems> MenuItems() {
  // The last number is the highest slider value, not the count of values: 8 gives the nine shares
  // 50, 55 up to 90. It has to agree with the conversions in SliderValueFromSettings and
  // CloseSlider.
  return {{{"START", "", "", 0},
           {"GESCHWINDIGKEIT", "LANGSAM", "SCHNELL", 25},
           {"ANZAHL RATTEN", "WENIGE", "VIELE", 18},
           {"MIN.PLATTHAUEN", "50%", "90%", 8},
           {"SOUNDEFFEKTE", "LEISE", "LAUT", 63},
           {"BEENDEN", "", "", 0}}};
}

}  // namespace

OptionMenu::OptionMenu(platform::Board& board, graphics::Graphics& graphics, input::Mouse& mouse,
                       input::Timer& timer, sound::Sound& sound, Background& background,
                       const shell::Resources& resources, shell::Settings& settings, const uint8_t& textColour,
                       bool& startGameFlag)
    : items(MenuItems()),
      board_(board),
      graphics_(graphics),
      mouse_(mouse),
      timer_(timer),
      sound_(sound),
      background_(background),
      resources_(resources),
      settings_(settings),
      textColour_(textColour),
      startGameFlag_(startGameFlag) {}

void OptionMenu::RenderMenuItemPictures() {
  for (int k = 0; k < kItems; ++k) {
    const std::string& title = items[size_t(k)].title;
    // The frame serves as scratch space here. The shadow is drawn first so that the word covers
    // it, and the grabbed picture is two pixels larger each way to hold the shadow's offset.
    graphics_.ClearFrame(0);
    graphics_.DrawText(2, 2, title, kShadowColour);
    graphics_.DrawText(0, 0, title, kWordColour);
    graphics_.GrabPicture(0, 0, int16_t(graphics_.TextWidth(title) + 2), int16_t(graphics_.TextHeight(title) + 2),
                          menuItemPictures[size_t(k)]);
  }
}

bool OptionMenu::RunOptionMenu() {
  graphics_.SelectFont(resources_.textFont);
  LayOutItems();
  FadeToBlack();
  ResetMenuState();
  do {
    RunMenuFrame();
    timer_.WaitTicks(kFrameTicks);
  } while (!startChosen && !quitChosen);
  FadeToBlack();
  startGameFlag_ = startChosen;
  return !quitChosen;
}

// Stacks the rows and centres the stack on 200 lines. The 7 spare lines belong to the row above
// them, so the mouse finds no gap between items. With six pictures 20 high, 6 * 27 = 162 lines are
// used, the first row covers 19 to 45 and the next starts at 46.
void OptionMenu::LayOutItems() {
  int16_t used = 0;
  for (const graphics::Picture& p : menuItemPictures) used = int16_t(used + p.height + 7);
  int16_t y = int16_t(int16_t(200 - used) / 2);
  for (int k = 0; k < kItems; ++k) {
    MenuItem& item = items[size_t(k)];
    item.top = y;
    y = int16_t(y + menuItemPictures[size_t(k)].height + 7);
    item.bottom = int16_t(y - 1);
    item.zoom = item.targetZoom = 100;
  }
}

void OptionMenu::FadeToBlack() {
  background_.fadePalette = graphics_.paletteArray;
  do {
    // One fade step per retrace sets the speed of the fade; the loop ends when the fade reports
    // that black is reached.
    graphics_.WaitRetrace();
  } while (!background_.FadePaletteToColour(0, 0, 0, kFadeStep));
}

void OptionMenu::ResetMenuState() {
  selected = 0;
  sliderOpen = false;
  armed = false;
  startChosen = false;
  quitChosen = false;
  angle = 0;
  menuFrame = 0;
  lastKey = 0;
}

void OptionMenu::RunMenuFrame() {
  timer_.ResetTicks();
  background_.FadePaletteToPicture(kFadeStep);
  background_.DrawRotatedBackground(angle, 512, resources_.optionPictures[size_t(menuFrame)], -160, -100, 2, -2);
  uint16_t buttons = 0, x = 0, y = 0;
  mouse_.GetMouseState(buttons, x, y);
  mouseX = int16_t(x);
  mouseY = int16_t(y);
  if (!sliderOpen) {
    MenuModeFrame();
  } else {
    SliderModeFrame();
  }
  // A window close ends the program the way BEENDEN does; an open slider
  // closes without a change.
  if (board_.QuitRequested()) {
    if (sliderOpen) CloseSlider(false);
    startChosen = false;
    quitChosen = true;
  }
  graphics_.ShowFrame();
  menuFrame = (menuFrame + 1) % kBackgroundPictures;
  angle += 2;
  // The angle goes 358, 360, 2: 360 itself is still passed to the drawing, and only values above
  // it wrap.
  if (angle > 360) angle -= 360;
}

void OptionMenu::DrawItem(int k) {
  const graphics::Picture& picture = menuItemPictures[size_t(k)];
  const MenuItem& item = items[size_t(k)];
  // The selected word jumps to 110 at once while its own zoom keeps easing toward 100, so it
  // shrinks from that value when the selection moves on. A picture 100 wide is drawn 110 wide and
  // starts at column 105.
  const int16_t zoom = k == selected ? kSelectedZoom : item.zoom;
  const int16_t x = CentreOffset(0, 320, int16_t(picture.width * zoom / 100));
  const int16_t y = CentreOffset(item.top, item.bottom, int16_t(picture.height * zoom / 100));
  graphics_.DrawSpriteScaled(x, y, uint32_t(zoom), uint32_t(zoom), picture);
}

void OptionMenu::MenuModeFrame() {
  for (int k = 0; k < kItems; ++k) {
    MenuItem& item = items[size_t(k)];
    DrawItem(k);
    // A mouse above or below all rows keeps the last selection. The test follows DrawItem, so a
    // newly selected word grows in the next frame.
    if (item.top <= mouseY && mouseY <= item.bottom) selected = int16_t(k);
    // Each row of distance costs 13 per cent, down to 35 at five rows. The zoom moves by 3 a frame
    // and is clamped so it cannot swing past its target: 100, 97, 94, 91, 88, 87.
    item.targetZoom = int16_t(100 - 13 * std::abs(selected - k));
    if (item.zoom < item.targetZoom) item.zoom = std::min<int16_t>(int16_t(item.zoom + 3), item.targetZoom);
    if (item.zoom > item.targetZoom) item.zoom = std::max<int16_t>(int16_t(item.zoom - 3), item.targetZoom);
  }
  DrawCrosshair();

  // A release counts only after a press seen in this loop, so letting go of a button held since an
  // earlier screen chooses nothing.
  if (mouse_.MouseButtonDown(input::Mouse::kLeft)) armed = true;
  if (mouse_.MouseButtonUp(input::Mouse::kLeft) && armed) {
    armed = false;
    sound_.PlaySample(resources_.samples[shell::kBok], 0, 64, sound::Sound::kAnyChannel, false);
    if (selected == kStart) {
      startChosen = true;
    } else if (selected == kQuit) {
      quitChosen = true;
    } else {
      OpenSlider();
    }
  }

  platform::Crt& crt = board_.crt;
  // The keyboard is read after the click and overrides it: Enter starts whichever word is
  // selected, and Esc also cancels a START clicked in the same frame.
  if (crt.KeyPressed()) {
    lastKey = crt.ReadKey();
    if (lastKey == kKeyExtended) {
      lastKey = crt.ReadKey();
    } else if (lastKey == kKeyEsc) {
      startChosen = false;
      quitChosen = true;
    } else if (lastKey == kKeyEnter) {
      startChosen = true;
      quitChosen = false;
    }
  }
}

void OptionMenu::DrawCrosshair() {
  const int16_t x = mouseX, y = mouseY;
  const uint8_t c = textColour_;
  graphics_.DrawLine(int16_t(x - 11), y, int16_t(x - 2), y, c);
  graphics_.DrawLine(int16_t(x + 2), y, int16_t(x + 11), y, c);
  graphics_.DrawLine(x, int16_t(y - 10), x, int16_t(y - 2), c);
  graphics_.DrawLine(x, int16_t(y + 2), x, int16_t(y + 10), c);
}

void OptionMenu::OpenSlider() {
  sliderOpen = true;
  // Must be set before PlaceSliderMouse, which divides by it.
  sliderMax = items[size_t(selected)].sliderMax;
  const int32_t v = SliderValueFromSettings();
  // The click that opened the slider has just knocked; the preview knocks
  // only when the value changes.
  lastPreview = v;
  PlaceSliderMouse(v);
}

int32_t OptionMenu::SliderValueFromSettings() const {
  // These are the inverses of the formulas in CloseSlider. The share is cut down to a step of
  // five: 73 gives 23 / 5 = 4, which stands for 70. The default case is the volume, as START and
  // BEENDEN open no slider.
  switch (selected) {
    case kSpeed: return numbers::SpeedSliderValue<Real>(settings_.frameTicks);
    case kRats: return int32_t(settings_.spawnChance) - 2;
    case kMinShare: return (settings_.minPercent - 50) / 5;
    default: return settings_.volume;
  }
}

void OptionMenu::PlaceSliderMouse(int32_t v) {
  sliderValue = v;
  const int32_t x = numbers::SliderMouseX<Real>(v, sliderMax);
  // A setting outside the slider's range can give a negative column, which would wrap to a huge
  // unsigned one. At 100 frame ticks the speed value is 18 - 25 = -7 and x is -81, so the mouse
  // goes to 0.
  mouse_.SetMousePosition(uint16_t(std::max(x, 0)), uint16_t(std::max<int16_t>(mouseY, 0)));
}

void OptionMenu::SliderModeFrame() {
  for (int k = 0; k < kItems; ++k) DrawItem(k);
  // Has to run before the preview and the closing below, because it takes sliderValue from this
  // frame's mouse column.
  DrawSlider();

  if (selected == kVolume && sliderValue != lastPreview) {
    lastPreview = sliderValue;
    // The preview changes only the sound output; the setting stays as it was until the slider is
    // applied.
    sound_.SetMasterVolume(uint8_t(sliderValue));
    sound_.PlaySample(resources_.samples[shell::kBok], 255, 64, 0, false);
  }

  if (mouse_.MouseButtonDown(input::Mouse::kLeft)) armed = true;
  if (mouse_.MouseButtonDown(input::Mouse::kRight)) CloseSlider(false);
  if (mouse_.MouseButtonUp(input::Mouse::kLeft) && armed) {
    armed = false;
    CloseSlider(true);
  }

  platform::Crt& crt = board_.crt;
  if (crt.KeyPressed()) {
    lastKey = crt.ReadKey();
    if (lastKey == kKeyExtended) {
      lastKey = crt.ReadKey();
    } else if (lastKey == kKeyEsc) {
      CloseSlider(false);
    }
  }
}

void OptionMenu::DrawSlider() {
  const MenuItem& item = items[size_t(selected)];
  const int16_t y = CentreOffset(item.top, item.bottom, 1);
  graphics::Graphics& g = graphics_;
  g.DrawLine(kFrameLeft, y, kSliderLeft, y, kWordColour);
  g.DrawLine(kSliderRight, y, kFrameRight, y, kWordColour);
  g.DrawLine(kFrameLeft, y, kFrameLeft, kFrameBottom, kWordColour);
  g.DrawLine(kFrameRight, y, kFrameRight, kFrameBottom, kWordColour);
  g.DrawLine(kFrameLeft, kFrameBottom, kSliderLeft, kFrameBottom, kWordColour);
  g.DrawLine(kSliderRight, kFrameBottom, kFrameRight, kFrameBottom, kWordColour);
  g.DrawRectangle(kSliderLeft, kBarTop, kSliderRight, kBarBottom, kWordColour);
  g.DrawText(kSliderLeft, kLabelY, item.leftLabel, kWordColour);
  g.DrawText(int16_t(kSliderRight - g.TextWidth(item.rightLabel)), kLabelY, item.rightLabel, kWordColour);

  // For the rats, with a maximum of 18, a step is about 16.1 pixels: column 145 gives value 9 and
  // puts the knob at 145 + 15 = 160. Columns beyond 290 stay at the maximum, so the knob ends at
  // 305, the bar's right edge.
  sliderValue = numbers::SliderValueAt<Real>(mouseX, sliderMax);
  const int16_t knob = int16_t(numbers::KnobX<Real>(sliderValue, sliderMax));
  g.DitherBar(kSliderLeft + 1, kBarTop + 1, knob, kBarBottom - 1, kWordColour);
  g.DrawLine(knob, kBarTop, knob, kBarBottom, textColour_);
  g.DrawLine(int16_t(knob - 5), kBarTop, knob, kBarTop, textColour_);
  g.DrawLine(int16_t(knob - 5), kBarTop, knob, kBarBottom, textColour_);
}

void OptionMenu::CloseSlider(bool apply) {
  sliderOpen = false;
  if (!apply) {
    // Takes back whatever the volume preview set; for the other sliders it repeats the current
    // volume.
    sound_.SetMasterVolume(settings_.volume);
    return;
  }
  switch (selected) {
    // Value 0 means 25 frames a second, or 73 ticks a frame; value 25 means 50, or 36 ticks.
    case kSpeed: settings_.frameTicks = uint16_t(numbers::FrameTicksForSpeed<Real>(sliderValue)); break;
    case kRats: settings_.spawnChance = uint16_t(sliderValue + 2); break;
    case kMinShare: settings_.minPercent = 5 * sliderValue + 50; break;
    case kVolume:
      settings_.volume = uint8_t(sliderValue);
      sound_.SetMasterVolume(settings_.volume);
      break;
    default: break;
  }
}

}  // namespace knuffix::play
