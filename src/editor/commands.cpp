// The commands "Neu", "Laden", "Sichern" and "Beenden".
#include "editor/pxf_edit.h"
#include "platform/dos/cp437.h"

namespace knuffix::editor {

using platform::operator""_cp;

namespace {

constexpr int16_t kPromptX = 10, kPromptY = 60;
// InputLine makes its box (length + 1) * 6 pixels wide: 306 for a name, which from x = 10 ends at
// 316, still on the screen.
constexpr uint8_t kNameLength = 50, kSizeLength = 10;
constexpr uint16_t kBlankWidth = 32, kBlankHeight = 20;
constexpr int32_t kMaxWidth = 320, kMaxHeight = 200;

}  // namespace

void PxfEdit::NewCommand() {
  if (modified) {
    lastKey = MessageBox("Alle Daten gehen verloren. Weiter? [J/N]"_cp);
    if (!Yes(lastKey)) return;
  }
  // Both sizes are asked even when the first prompt was cancelled.
  const std::string widthText = InputLine(kPromptX, kPromptY, "Breite:"_cp, "", kSizeLength);
  const std::string heightText = InputLine(kPromptX, kPromptY, "Höhe:"_cp, "", kSizeLength);
  const int32_t width = ParseNumber(widthText), height = ParseNumber(heightText);
  if (width < 1 || height < 1) {
    lastKey = MessageBox("Die Mindestgröße ist 1x1!"_cp);
    return;
  }
  if (height > kMaxHeight || width > kMaxWidth) {
    lastKey = MessageBox("Die Maximalgröße ist 320x200!"_cp);
    return;
  }
  // Only now, with both sizes accepted, is the old picture given up; each return above leaves it
  // as it was. It must be freed first because NewPicture overwrites the pointer without releasing
  // its block.
  gfx.DisposePicture(picture);
  pictureWidth = uint16_t(width);
  pictureHeight = uint16_t(height);
  viewX = viewY = 0;
  gfx.NewPicture(pictureWidth, pictureHeight, picture);
  modified = false;
  lastKey = MessageBox("Palette zurücksetzen? [J/N]"_cp);
  if (Yes(lastKey)) {
    // Mode 13h set anew brings the standard palette back into the DAC.
    gfx.CloseScreen();
    gfx.OpenScreen();
    gfx.FetchPalette();
  }
}

// For use once the old picture is disposed of, since NewPicture does not free what the picture
// held.
void PxfEdit::ReplaceWithBlankPicture() {
  gfx.NewPicture(kBlankWidth, kBlankHeight, picture);
  pictureWidth = kBlankWidth;
  pictureHeight = kBlankHeight;
  viewX = viewY = 0;
}

void PxfEdit::LoadCommand() {
  if (modified) {
    lastKey = MessageBox("Alle Daten gehen verloren. Weiter? [J/N]"_cp);
    if (!Yes(lastKey)) return;
  }
  std::string name = InputLine(kPromptX, kPromptY, "Dateiname:"_cp, fileName, kNameLength);
  if (name.empty()) return;
  name = UpperCaseName(WithDefaultExtension(name, ".PXF"));
  // The name is in capitals by now, so a typed "a.pcx" also takes the PCX path; a name without a
  // dot has become .PXF.
  const bool pcx = name.size() > 4 && name.ends_with("PCX");
  // Releasing the old picture first makes its memory available to the new one. From here there is
  // no way back to it, so a failed load ends with a blank picture, and fileName changes only on
  // success.
  gfx.DisposePicture(picture);
  if (pcx) {
    gfx.LoadPcx(name, picture);
  } else {
    gfx.LoadEditorPicture(name, picture, 0);
  }
  if (gfx.gfxError != gfx_error::kNone) {
    lastKey = MessageBox("Datei konnte nicht geladen werden."_cp);
    ReplaceWithBlankPicture();
    return;
  }
  modified = false;
  fileName = name;
  pictureWidth = picture.width;
  pictureHeight = picture.height;
  viewX = viewY = 0;
  gfx.UploadPalette();
}

void PxfEdit::SaveCommand() {
  // Brings the palette table up to date from the DAC, as SavePicture is told to write the palette
  // too.
  gfx.FetchPalette();
  std::string name = InputLine(kPromptX, kPromptY, "Dateiname:"_cp, fileName, kNameLength);
  if (name.empty()) return;
  name = WithDefaultExtension(name, ".PXF");
  // Opening for reading is only a test whether the file exists; the handle is closed before the
  // question is asked.
  if (uint16_t handle = 0; board.dos.Open(name, platform::OpenMode::Read, handle) == platform::doserr::kOk) {
    board.dos.Close(handle);
    lastKey = MessageBox("Datei exisitiert bereits. Überschreiben? [J/N]"_cp);
    if (!Yes(lastKey)) return;
  }
  gfx.SavePicture(name, picture, true, true);
  if (gfx.gfxError != gfx_error::kNone) {
    lastKey = MessageBox("Datei konnte nicht erstellt werden."_cp);
    return;
  }
  // Reached only after a successful save, so after a failure "Neu" and "Laden" still warn.
  modified = false;
}

void PxfEdit::QuitCommand() {
  lastKey = MessageBox("Beenden? [J/N]:"_cp);
  if (!Yes(lastKey)) return;
  // The graphics screen is closed before the farewell is written as text.
  gfx.CloseScreen();
  board.crt.WriteLn("Danke!");
  board.Halt(0);
}

}  // namespace knuffix::editor
