#include "sounds/sounds.h"

#include <cstdio>
#include <system_error>

#include "sound/voc_writer.h"
#include "sounds/cries.h"
#include "sounds/grumble.h"
#include "sounds/knock.h"
#include "sounds/laughs.h"
#include "sounds/pcm.h"
#include "sounds/squeaks.h"
#include "sounds/swoosh.h"

namespace knuffix::mkdata {

// The DOS name SOUNDS\mülla.voc holds ü as code page 437 byte 0x81; the
// board's DOS looks a name up by its UTF-8 spelling, so the file is
// written under the UTF-8 (precomposed) name.
constexpr char kSecondBuildGrumble[] = "m\u00FClla.voc";

std::vector<SoundFile> MakeSounds() {
  std::vector<SoundFile> files;
  for (int i = 1; i <= kCryCount; ++i)
    files.push_back({"aua" + std::to_string(i) + ".voc", ToGameSamples(PainCry(i))});
  files.push_back({"senseman.voc", ToGameSamples(ScytheSwoosh())});
  files.push_back({"lache4.voc", ToGameSamples(Laugh(LaughKind::kGiggle))});
  files.push_back({"lache2.voc", ToGameSamples(Laugh(LaughKind::kSinister))});
  files.push_back({"lache3.voc", ToGameSamples(Laugh(LaughKind::kCackle))});
  files.push_back({"bok.voc", ToGameSamples(Knock(), kKnockOnsetSeconds)});
  for (int i = 1; i <= kSqueakCount; ++i)
    files.push_back({"annoy" + std::to_string(i) + ".voc", ToGameSamples(RatSqueak(i))});
  files.push_back({"muella.voc", ToGameSamples(Grumble())});
  files.push_back({kSecondBuildGrumble, files.back().samples});
  return files;
}

bool WriteSounds(const std::filesystem::path& gameDir) {
  const std::filesystem::path folder = gameDir / "SOUNDS";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const SoundFile& f : MakeSounds()) {
    if (!sound::WriteVoc(folder / f.name, f.samples)) {
      std::fprintf(stderr, "mkdata: cannot write %s\n", (folder / f.name).c_str());
      return false;
    }
  }
  return true;
}

}  // namespace knuffix::mkdata
