// KNUARJ.EXE: unpacks the game that is appended to this program into the
// current folder.
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "extractor.h"
#include "payload_format.h"

int main() {
  using namespace knuffix::knuarj;
  // A file larger than the disk allows is a failed write with its cause,
  // not the end of the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  std::optional<PayloadRange> range = FindPayload(file);
  if (!self.is_open() || !range) {
    std::cerr << "KNUARJ: Kein Archiv gefunden: die Datei ist unvollständig oder beschädigt.\n";
    return kDamaged;
  }
  if (!PayloadIsIntact(file, *range)) {
    std::cerr << "KNUARJ: Das Archiv ist beschädigt (Prüfsumme falsch).\n";
    return kDamaged;
  }
  std::cout << "KNUARJ: \"Knuffix\" wird entpackt...\n";
  std::span<const uint8_t> payload(file.data() + range->offset, range->size);
  return ExtractPayload(payload, ".", std::cout, std::cerr);
}
