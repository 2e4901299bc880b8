/*
 * Builds the German help text and the version line as strings and leaves the printing to the
 * caller.
 */
#include "platform/hosts/usage.h"

#ifndef KNUFFIX_VERSION
// Used when the build defines no version. A definition must be a string literal, because
// VersionText joins it to its neighbours as adjacent literals.
#define KNUFFIX_VERSION "unbekannt"
#endif

namespace knuffix::platform::hosts {

std::string UsageText(std::string_view program, std::string_view words) {
  std::string text = "Aufruf: " + std::string(program) + (words.empty() ? "" : " [WORT]...") + "\n";
  // The words go in unchanged and need their own final newline; the text below opens with another,
  // which makes the blank line between the sections. Empty words drop this section and the [WORT]
  // in the call line.
  if (!words.empty()) text += "\nWörter des Programms:\n" + std::string(words);
  text +=
      "\n"
      "  -h, --help   diese Übersicht\n"
      "  --version    die Version\n"
      "\n"
      "Einstellungen (Umgebungsvariablen):\n"
      "  KNUFFIX_HOST=sdl|terminal|headless  ein Fenster mit Ton (Vorgabe), nur das Terminal, oder Tests\n"
      "  KNUFFIX_SCALE=fill|integer          das Bild so groß wie das Fenster erlaubt (Vorgabe)\n"
      "                                      oder in ganzen Vielfachen\n"
      "  KNUFFIX_FULLSCREEN=1                das Fenster startet im Vollbild (Alt+Eingabe wechselt)\n"
      "  KNUFFIX_RENDERER=auto|software|accelerated  wer das Bild vergrößert\n"
      "  KNUFFIX_AUDIO_FRAMES=128|256|512|1024       Puffer des Tongeräts\n"
      "  KNUFFIX_MACHINE=...                 der virtuelle Rechner (conv=, xms=, sb=, mouse=, ...)\n"
      "  KNUFFIX_DRIVES=C=/pfad;D=/pfad      DOS-Laufwerke (C: ist sonst $HOME)\n"
      "  KNUFFIX_INPUT, KNUFFIX_CAPTURE, KNUFFIX_LIMIT  Skript, Aufnahmen und Zeitgrenze des Testbetriebs\n"
      "\n"
      "Dateien:\n"
      "  knuffix.cfg    die Einstellungen des Spiels, im Ordner, in dem es läuft\n"
      "                 (installiert: $XDG_DATA_HOME/knuffix, sonst ~/.local/share/knuffix,\n"
      "                 mit den Bildern des Spielers)\n"
      "  $XDG_CONFIG_HOME/knuffix/window (sonst ~/.config/knuffix/window)\n"
      "                 Größe, Lage und Vollbild des Fensters vom letzten Mal\n";
  return text;
}

// With the fallback above, a program named spiel gives "spiel unbekannt" and a newline.
std::string VersionText(std::string_view program) { return std::string(program) + " " KNUFFIX_VERSION "\n"; }

}  // namespace knuffix::platform::hosts
