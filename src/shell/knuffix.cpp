/*
 * Runs the program from its first text line to its last. Main starts the modules and the timer,
 * StartUp loads everything and switches from text to graphics, RunMenusAndGames alternates between
 * menu and games, and ShutDown puts the text screen back and saves the settings. The steps pass
 * their results on through members, such as soundEnabled, graphicsStarted and textScreenSaved, so
 * their order matters. A failed start-up leaves through Halt instead and does not reach ShutDown.
 */
#include "shell/knuffix.h"

#include <string>

#include "platform/dos/cp437.h"
#include "shell/sound_card_selection.h"

namespace knuffix::shell {

using namespace platform;

namespace {

constexpr int kBannerWidth = 79;

// Pads on both sides, so that the banner's background colour fills the whole width. An odd
// remainder goes to the right: 12 characters in 79 leave 67, split into 33 and 34. Text as wide as
// the field or wider comes back unchanged.
std::string Centred(std::string_view text, int width) {
  int pad = width - int(text.size());
  if (pad <= 0) return std::string(text);
  return std::string(size_t(pad / 2), ' ') + std::string(text) + std::string(size_t(pad - pad / 2), ' ');
}

}  // namespace

// The option menu is given parts of the game, so game must be declared before optionMenu in the
// class: members are built in the order of their declaration, not of this list.
Knuffix::Knuffix(Board& b)
    : board(b),
      flat(b),
      graphics(b, flat),
      timer(b),
      mouse(b),
      sound(b, flat),
      detection(b),
      archive(b),
      settingsFile(b),
      movie(b),
      loader(b, flat, graphics, sound, archive, resources),
      game(b, graphics, sound, mouse, timer, movie, resources, settings),
      optionMenu(b, graphics, mouse, timer, sound, game.background, resources, settings, game.field.textColour,
                 startGameFlag) {}

void Knuffix::RunModuleStartUps() {
  // Run-time support and the text screen are the board's own.
  flat.InitXms();
  graphics.InitGraphics();
  timer.InitTimer();
  mouse.ProbeTextScreenSize();
  sound.InitSoundModule();  // after the timer, so that at exit its hook runs first
  archive.InitArchiveModule();
  movie.InitMovieModule();
  detection.InitDetectionModule();
}

void Knuffix::Main() {
  RunModuleStartUps();
  timer.StartTimer();
  StartUp();
  // Keys typed while loading or during the intro must not reach the menu.
  FlushKeyboard();
  // A window closed during the start-up or the intro ends the run here,
  // through the shutdown, as quitting from the menu does.
  if (graphicsStarted && !board.QuitRequested()) {
    if (betweenGames) betweenGames();
    RunMenusAndGames();
  }
  timer.StopTimer();
  ShutDown();
}

void Knuffix::WriteBanner() {
  Crt& crt = board.crt;
  crt.ClrScr();
  crt.TextColor(15);
  crt.TextBackground(4);
  crt.WriteLn(Centred("Knuffix v1.2"_cp, kBannerWidth));
  crt.WriteLn(Centred("Das Rattenklopfen der Orvan-Studios"_cp, kBannerWidth));
  crt.TextColor(7);
  crt.TextBackground(0);
}

// Later steps rely on earlier ones: the samples need the volume from the settings and the result
// of the card search, the menu words need the font left by the pictures, and the text screen must
// be saved before the graphics mode replaces it.
void Knuffix::StartUp() {
  WriteBanner();
  commandLine = ParseCommandLine(board);
  // The help text is already on the screen, so the empty list adds no message and only ends the
  // program.
  if (commandLine.helpRequested) FatalStop({});
  CheckConventionalMemory();
  StartFlatMemory();
  LoadConfiguration();
  ChooseSoundCard();
  LoadSamples();
  LoadPictures();
  SaveTextScreen();
  StartGraphicsMode();
  RenderMenuWords();
  StartMouse();
  SetUpColours();
  PlayIntro();
  StartGamePlay();
}

void Knuffix::StartFlatMemory() {
  board.crt.WriteLn("Initialisiere Flat-Mode..."_cp);
  flat.InitFlatMemory(kFlatPoolKb);
}

void Knuffix::LoadConfiguration() {
  board.crt.WriteLn("Lade knuffix.cfg..."_cp);
  settingsFile.LoadSettings(settings);
}

void Knuffix::ChooseSoundCard() {
  board.crt.WriteLn("Suche SoundBlaster-Karte..."_cp);
  soundEnabled = SelectSoundCard(board.crt, sound, detection, commandLine.detectFlag, commandLine.noSoundFlag);
}

void Knuffix::LoadSamples() {
  // Without the card no sample file is even opened.
  if (!soundEnabled) return;
  sound.SetMasterVolume(settings.volume);
  sound.SetTimeConstant(kGameTimeConstant);
  board.crt.WriteLn("Lade Soundeffekte..."_cp);
  loader.LoadSoundEffects();
}

// Borrows a scratch buffer just for the loading. It is given back and the member emptied
// afterwards, so no stale block is left there when the graphics mode starts.
void Knuffix::LoadPictures() {
  board.crt.WriteLn("Lade Grafiken..."_cp);
  if (board.dos.LargestFreeBlock() < graphics::Graphics::kScratchSize)
    FatalStop({"Nicht genügend Konventioneller Speicher."_cp});
  // The pictures are read through scratchBuffer; SetGraphMode takes it anew.
  graphics.scratchBuffer = board.dos.GetMem(graphics::Graphics::kScratchSize);
  graphics.graphError = 0;
  loader.LoadGraphics();
  board.dos.FreeMem(graphics.scratchBuffer);
  graphics.scratchBuffer = {};
}

void Knuffix::SaveTextScreen() {
  board.crt.WriteLn("Starte Knuffix..."_cp);
  FindTextScreenSegment();
  // Taken after the last start-up message, so the closing text later continues below it.
  savedCursorColumn = uint16_t(board.crt.WhereX());
  savedCursorRow = uint16_t(board.crt.WhereY());
  board.mem.ReadBlock(uint32_t(textScreenSegment) * 16, savedTextScreen.data(), savedTextScreen.size());
  textScreenSaved = true;
}

void Knuffix::StartGraphicsMode() {
  graphics.SetGraphMode(0x13);
  graphicsStarted = true;
  if (graphics.graphError != 0) FatalStop({graphics.GraphErrorText(graphics.TakeGraphError())});
}

void Knuffix::RenderMenuWords() {
  // In the title font, which the loading of the graphics left current.
  optionMenu.RenderMenuItemPictures();
}

void Knuffix::StartMouse() {
  mouse.ResetMouse();
  if (mouse.mouseMissing) {
    // The text screen is not put back and the settings are not saved.
    flat.ShutdownFlatMemory();
    graphics.CloseGraph();
    board.crt.WriteLn("Um Knuffix spielen zu können, wird eine Microsoft-Kompatible Maus benötigt!"_cp);
    board.Halt(0);
  }
  mouse.SetMouseRange(0, graphics.maxX, 0, graphics.maxY);
}

void Knuffix::SetUpColours() {
  graphics.SetPalette();  // the palette of the loaded pictures
  graphics.BuildShadeTable(100, 12, 12);
  game.field.textColour = graphics.FindNearestColor(64, 64, 64);
}

// Plays the laugh, waits, then shows the movie frame by frame straight in video memory, and
// finally clears the screen. At most one key is read per frame, and keys other than Esc are
// dropped.
void Knuffix::PlayIntro() {
  sound.PlaySample(resources.samples[kLache2], 0, sound::Sound::kMaxVolume, sound::Sound::kAnyChannel, false);
  timer.ResetTicks();
  timer.WaitTicks(kLaughTicks);
  movie.OpenMovie("MOVIE\\intro.vd2", movie::MoviePlayer::kVgaMemory, 320, 0, kIntroY);
  timer.ResetTicks();
  uint8_t lastKey = 0;
  // Esc ends the intro after the frame on the screen; a closed window at once.
  while (!movie.movieEnded && lastKey != kEsc && !board.QuitRequested()) {
    timer.WaitTicks(kIntroFrameTicks);
    // The count restarts before the frame is drawn, so the drawing time is part of the next wait
    // and does not slow the movie down.
    timer.ResetTicks();
    movie.ShowNextFrame();
    if (board.crt.KeyPressed()) lastKey = board.crt.ReadKey();
  }
  movie.CloseMovie();
  graphics.ClearFrame(0);
  graphics.ShowFrame();
}

void Knuffix::StartGamePlay() {
  game.InitGameState();
  startGameFlag = false;
  menuResult = true;
}

// The menu's result decides whether to go on, and startGameFlag whether a game is played first. A
// true result without the flag just opens the menu again. Keys left from a game are cleared at the
// top of each round, so they cannot act in the menu.
void Knuffix::RunMenusAndGames() {
  do {
    FlushKeyboard();
    game.gameLoop.lastKey = 0;
    menuResult = optionMenu.RunOptionMenu();
    if (menuResult && startGameFlag) {
      // The menu and the game share one mouse position: the game's first
      // frame draws the field with the menu's last one.
      game.weapons.mouseX = optionMenu.mouseX;
      game.weapons.mouseY = optionMenu.mouseY;
      game.gameLoop.RunGame();
      if (betweenGames) betweenGames();
    }
    // A closed window ends the program as BEENDEN does, also from a game.
    if (board.QuitRequested()) menuResult = false;
  } while (menuResult);
}

// Runs before the flat memory is set up, so it can halt without closing anything.
void Knuffix::CheckConventionalMemory() {
  uint32_t largest = board.dos.LargestFreeBlock();
  if (largest >= kMinConventionalBytes) return;
  Crt& crt = board.crt;
  crt.WriteLn("Nicht genügend konventioneller Speicher."_cp);
  // The division drops part of a kilobyte: with 100.5 KB free it gives 100, and 29 KB are reported
  // missing.
  crt.WriteLn(std::string("Es fehlen "_cp) + std::to_string(129 - int(largest / 1024)) + " KB Speicher.");
  crt.WriteLn("Entfernen Sie überflüssige TSR-Programme aus den Startdateien."_cp);
  board.Halt(0);
}

void Knuffix::FindTextScreenSegment() {
  uint8_t equipment = board.mem.Read8(Bios::kEquipment);
  // Bits 4 and 5 of the BIOS equipment byte give the video mode at start. Both set means a
  // monochrome screen, with its text at segment B000; colour modes, such as 0x20, use B800.
  textScreenSegment = (equipment & 0x30) == 0x30 ? 0xB000 : 0xB800;
}

void Knuffix::FlushKeyboard() {
  while (board.crt.KeyPressed()) board.crt.ReadKey();
}

// Writes the lines in order and halts. Unlike ShutDown it neither saves the settings nor puts the
// text screen back.
void Knuffix::FatalStop(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) board.crt.WriteLn(line);
  flat.ShutdownFlatMemory();
  board.Halt(0);
}

// The saved text is written only after CloseGraph has left the graphics mode, and the cursor
// follows it. The two flags skip whatever the start-up did not reach.
void Knuffix::ShutDown() {
  flat.ShutdownFlatMemory();
  if (graphicsStarted) graphics.CloseGraph();
  if (textScreenSaved) {
    board.mem.WriteBlock(uint32_t(textScreenSegment) * 16, savedTextScreen.data(), savedTextScreen.size());
    board.crt.GotoXY(savedCursorColumn, savedCursorRow);
  }
  settingsFile.SaveSettings(settings);
  WriteClosingText();
}

void Knuffix::WriteClosingText() {
  Crt& crt = board.crt;
  const std::string stars(77, '*');
  crt.WriteLn("Knuffix erfolgreich beendet."_cp);
  crt.WriteLn();
  crt.WriteLn(stars);
  crt.WriteLn("Orvan-Studios sind:"_cp);
  crt.WriteLn("   Mira Nagezahn - Grafik, Programmierung"_cp);
  crt.WriteLn("   Theo Klopfer - Programmierung, Grafik"_cp);
  crt.WriteLn(stars);
  crt.WriteLn();
  crt.WriteLn("Für Anregung, Kritik, Hinweise auf Fehler, Jobangebote (Ha, ha! Ok, war ein"_cp);
  crt.WriteLn("schlechter Witz...), ect. schreibt an:"_cp);
  crt.WriteLn("   Orvan-Studios, Postfach 1234, 12345 Musterstadt"_cp);
  crt.WriteLn();
  crt.WriteLn();
  crt.WriteLn();
  crt.WriteLn();
  crt.WriteLn("Danke!"_cp);
}

}  // namespace knuffix::shell
