// The game program: its modules, the start-up in text mode, the main loop
// and the shutdown with the closing text.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "archive/archive.h"
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "movie/movie_player.h"
#include "platform/pc/board.h"
#include "play/game.h"
#include "play/option_menu.h"
#include "shell/command_line.h"
#include "shell/resources.h"
#include "shell/resources_loader.h"
#include "shell/settings.h"
#include "sound/detection.h"
#include "sound/sound.h"

namespace knuffix::shell {

class Knuffix {
 public:
  static constexpr uint16_t kFlatPoolKb = 5500;
  static constexpr uint32_t kMinConventionalBytes = 131072;
  static constexpr uint8_t kGameTimeConstant = 211;  // 1,000,000 / (256 - 211) = 22,222 Hz
  static constexpr uint16_t kLaughTicks = 1000;       // from the intro's laugh to its first frame
  static constexpr uint16_t kIntroFrameTicks = 60;    // about 30 frames a second
  static constexpr int16_t kIntroY = 20;
  static constexpr uint8_t kEsc = 27;

  explicit Knuffix(platform::Board& board);

  // The program entry; returns normally only at the end of a run (every
  // other end is a Halt with exit code 0).
  void Main();
  void StartUp();
  void ShutDown();
  [[noreturn]] void FatalStop(std::initializer_list<std::string_view> lines);
  void CheckConventionalMemory();
  void FindTextScreenSegment();
  void FlushKeyboard();
  void PlayIntro();
  // The option menu, and a game whenever it returns with START, until it
  // returns quit or the window is closed.
  void RunMenusAndGames();

  // The modules.
  platform::Board& board;
  flatmem::FlatMemory flat;
  graphics::Graphics graphics;
  input::Timer timer;
  input::Mouse mouse;
  sound::Sound sound;
  sound::SoundBlasterDetection detection;
  archive::Archive archive;
  SettingsFile settingsFile;
  movie::MoviePlayer movie;
  Resources resources;
  ResourceLoader loader;
  play::Game game;
  play::OptionMenu optionMenu;

  // The shell's own state.
  Settings settings;
  CommandLine commandLine;
  uint16_t textScreenSegment = 0xB800;
  std::array<uint8_t, 4000> savedTextScreen{};
  // Set by the start-up's switch to the graphics screen, which takes the
  // copy of the text screen first; the shutdown undoes only what was done.
  bool textScreenSaved = false;
  bool graphicsStarted = false;
  uint16_t savedCursorColumn = 1;
  uint16_t savedCursorRow = 1;
  bool soundEnabled = false;
  bool menuResult = false;
  bool startGameFlag = false;
  // A debug hook, empty in the programs: called once the start-up is done
  // and after every game. The soak test (tests/soak) checks the flat
  // memory pool there.
  std::function<void()> betweenGames;

 private:
  void RunModuleStartUps();
  // The start-up's steps, in their order.
  void WriteBanner();
  void StartFlatMemory();
  void LoadConfiguration();
  void ChooseSoundCard();
  void LoadSamples();
  void LoadPictures();
  void SaveTextScreen();
  void StartGraphicsMode();
  void RenderMenuWords();
  void StartMouse();
  void SetUpColours();
  // The last start-up step: the game's state before the first menu.
  void StartGamePlay();
  void WriteClosingText();
};

}  // namespace knuffix::shell
