/*
 * Runs SelectSoundCard against simulated machines and checks its answer, the state of the sound
 * module and the exact lines it prints. Each table row sets the fitted card, the BLASTER variable
 * and the two parameters; the loop builds a fresh board from them and compares the outcome. The
 * rows show the order of decisions: NOSOUND ends the selection at once, DETECT skips BLASTER, a
 * usable BLASTER is tried first, and a missing, faulty or failing one leads to the hardware
 * search.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flatmem/flat_memory.h"
#include "shell/sound_card_selection.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell {
namespace {

// The rows that reach the hardware search share these lines, whichever way they got there.
const std::vector<std::string> kSearch = {
    "   Versuche, SoundBlaster hardwareseitig zu erkennen...",
    "   (Achtung: Der DMA-Kanal kann nicht über Hardware erkannt werden.",
    "    Es wird angenommen, daß der DMA-Kanal 1 ist.)",
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct SelectionCase {
  const char* name;
  // nullopt is a machine without a card; a default SoundCardConfig is one that starts at port
  // 220h, IRQ 5, DMA 1.
  std::optional<platform::SoundCardConfig> card;
  std::optional<std::string> blaster;  // nullopt: the board's own default
  bool detect, noSound;
  bool enabled;
  std::vector<std::string> lines;
};

TEST(SelectSoundCard, ReportsEveryStepInOrder) {
  // Differs from the default card in port and IRQ, so the printed values show whether they came
  // from the search or from BLASTER.
  const platform::SoundCardConfig card240{0x240, 7, 1};
  // The text must match down to the port: 220h when read from BLASTER, 240 without the h when
  // found by the search. With BLASTER at A220 I5 D1 and the card at 240h, the first start fails
  // and the search then finds port 240, IRQ 7.
  const SelectionCase cases[] = {
      {"nosound", platform::SoundCardConfig{}, std::nullopt, false, true, false,
       {"   NOSOUND-Parameter gesetzt. Soundkarte wird nicht verwendet."}},
      {"nosound wins over detect", platform::SoundCardConfig{}, std::nullopt, true, true, false,
       {"   NOSOUND-Parameter gesetzt. Soundkarte wird nicht verwendet."}},
      {"the machine's BLASTER", platform::SoundCardConfig{}, std::nullopt, false, false, true,
       {"   SET BLASTER Eintrag gefunden.", "   Port:220h, IRQ:5, DMA:1",
        "   Versuche, Soundblaster zu initialisieren...", "   Erfolgreich!"}},
      {"detect ignores a good BLASTER", card240, std::nullopt, true, false, true,
       Join({{"   DETECT-Parameter gesetzt. BLASTER-Umgebungsvariable wird nicht ausgewertet."},
             kSearch,
             {"   SoundBlaster gefunden.", "   Port:240, IRQ:7, DMA:1",
              "   Versuche, Soundblaster zu initialisieren...", "   Erfolgreich!"}})},
      {"BLASTER unset", card240, "", false, false, true,
       Join({{"   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."},
             kSearch,
             {"   SoundBlaster gefunden.", "   Port:240, IRQ:7, DMA:1",
              "   Versuche, Soundblaster zu initialisieren...", "   Erfolgreich!"}})},
      {"BLASTER without D", card240, "A240 I7", false, false, true,
       Join({{"   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."},
             kSearch,
             {"   SoundBlaster gefunden.", "   Port:240, IRQ:7, DMA:1",
              "   Versuche, Soundblaster zu initialisieren...", "   Erfolgreich!"}})},
      {"BLASTER names a card that fails", card240, "A220 I5 D1", false, false, true,
       Join({{"   SET BLASTER Eintrag gefunden.", "   Port:220h, IRQ:5, DMA:1",
              "   Versuche, Soundblaster zu initialisieren...", "   Fehlgeschlagen!"},
             kSearch,
             {"   SoundBlaster gefunden.", "   Port:240, IRQ:7, DMA:1",
              "   Versuche, Soundblaster zu initialisieren...", "   Erfolgreich!"}})},
      {"no card at all", std::nullopt, "", false, false, false,
       Join({{"   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."},
             kSearch,
             {"   Es wurde keine SoundBlaster gefunden."}})},
      {"a card without an interrupt", platform::SoundCardConfig{0x220, 11, 1}, "", true, false, false,
       Join({{"   DETECT-Parameter gesetzt. BLASTER-Umgebungsvariable wird nicht ausgewertet."},
             kSearch,
             {"   Es wurde keine SoundBlaster gefunden."}})},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingHost host;
    platform::MachineConfig m;
    m.soundCard = c.card;
    auto board = testing::MakeBoard(m, {}, {}, &host);
    // Must be set before the selection reads it. An empty string plays the unset variable, while
    // nullopt keeps what the board came with.
    if (c.blaster) board->dos.SetEnv("BLASTER", *c.blaster);
    flatmem::FlatMemory flat(*board);
    sound::Sound sound(*board, flat);
    sound::SoundBlasterDetection detection(*board);
    // A true result promises a started card, so soundReady must agree with it.
    EXPECT_EQ(SelectSoundCard(board->crt, sound, detection, c.detect, c.noSound), c.enabled);
    EXPECT_EQ(sound.soundReady, c.enabled);
    EXPECT_EQ(host.Lines(), c.lines);
  }
}

}  // namespace
}  // namespace knuffix::shell
