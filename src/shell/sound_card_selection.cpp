/*
 * Finds a port, an IRQ and a DMA channel and hands them to InitSound. They come from BLASTER
 * unless detectFlag is set; if that entry is unusable or its card does not start, a hardware
 * search supplies port and IRQ instead. noSoundFlag ends the selection before either source is
 * consulted.
 */
#include "shell/sound_card_selection.h"

#include <string>

#include "platform/dos/cp437.h"

namespace knuffix::shell {
namespace {

using platform::operator""_cp;

void WritePortLine(platform::Crt& crt, const std::string& portText, uint8_t irq, uint8_t dma) {
  crt.WriteLn("   Port:" + portText + ", IRQ:" + std::to_string(irq) + ", DMA:" + std::to_string(dma));
}

bool TryCard(platform::Crt& crt, sound::Sound& sound, uint16_t port, uint8_t irq, uint8_t dma) {
  crt.WriteLn("   Versuche, Soundblaster zu initialisieren..."_cp);
  if (sound.InitSound(port, irq, dma)) {
    crt.WriteLn("   Erfolgreich!"_cp);
    return true;
  }
  crt.WriteLn("   Fehlgeschlagen!"_cp);
  return false;
}

}  // namespace

bool SelectSoundCard(platform::Crt& crt, sound::Sound& sound,
                     sound::SoundBlasterDetection& detection, bool detectFlag, bool noSoundFlag) {
  if (noSoundFlag) {
    crt.WriteLn("   NOSOUND-Parameter gesetzt. Soundkarte wird nicht verwendet."_cp);
    return false;
  }
  uint16_t port = 0;
  uint8_t irq = 0, dma = 0;
  std::string portText;
  if (detectFlag) {
    crt.WriteLn("   DETECT-Parameter gesetzt. BLASTER-Umgebungsvariable wird nicht ausgewertet."_cp);
  } else if (detection.ParseBlaster(port, irq, dma, portText, kPortTextLength)) {
    crt.WriteLn("   SET BLASTER Eintrag gefunden."_cp);
    WritePortLine(crt, portText, irq, dma);
    // A failure here does not end the selection: control falls through to the hardware search,
    // which sets port and irq anew.
    if (TryCard(crt, sound, port, irq, dma)) return true;
  } else {
    crt.WriteLn("   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."_cp);
  }
  crt.WriteLn("   Versuche, SoundBlaster hardwareseitig zu erkennen..."_cp);
  crt.WriteLn("   (Achtung: Der DMA-Kanal kann nicht über Hardware erkannt werden."_cp);
  crt.WriteLn("    Es wird angenommen, daß der DMA-Kanal 1 ist.)"_cp);
  // This is also false when a DSP answered but its IRQ was not found, so the message below covers
  // both cases.
  if (!detection.DetectSoundBlaster(port, irq, portText, kPortTextLength)) {
    crt.WriteLn("   Es wurde keine SoundBlaster gefunden."_cp);
    return false;
  }
  // Replaces any channel BLASTER gave: after a failed try with D3 the second one uses 1, the
  // channel the IRQ probe ran on.
  dma = 1;
  crt.WriteLn("   SoundBlaster gefunden."_cp);
  WritePortLine(crt, portText, irq, dma);
  return TryCard(crt, sound, port, irq, dma);
}

}  // namespace knuffix::shell
