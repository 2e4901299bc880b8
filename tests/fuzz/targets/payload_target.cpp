// The payload of KNUARJ.EXE: whole self-extracting files through
// FindPayload, and archives through ExtractPayload into a folder of their
// own. Whatever the archive holds, nothing may appear beside that folder.
#include <filesystem>
#include <sstream>

#include "extractor.h"
#include "harness.h"
#include "payload_format.h"

using namespace knuffix;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  if (std::optional<knuarj::PayloadRange> range = knuarj::FindPayload(input)) {
    FUZZ_CHECK(range->offset + range->size + knuarj::kTrailerSize == size);
    knuarj::PayloadIsIntact(input, *range);
  }
  const fs::path root = fuzz::RunFolder().path();
  const fs::path folder = root / "unpack";
  fs::remove_all(folder);
  fs::create_directory(folder);
  std::ostringstream out, err;
  knuarj::ExitCode code = knuarj::ExtractPayload(input, folder, out, err);
  FUZZ_CHECK(code == knuarj::kUnpacked || !err.str().empty());
  for (const auto& entry : fs::directory_iterator(root)) FUZZ_CHECK(entry.path() == folder);
  return 0;
}
