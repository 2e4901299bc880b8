// LoadSample: a Creative Voice File into extended memory. Everything from
// file offset 45 on is taken as sample data; only the first block's header
// is read, for the time constant and the stereo flag.
#include <cstring>
#include <string>

#include "sound/sound.h"

namespace knuffix::sound {
namespace {

constexpr uint32_t kMinFileBytes = 51;
constexpr uint32_t kDataOffset = 45;
constexpr char kSignature[] = "Creative Voice File\x1A";
constexpr size_t kSignatureBytes = 20;

// Header bytes read at once: file offsets 0-24, then 25-44.
constexpr uint32_t kHeadBytes = 25;
constexpr uint32_t kBlockHeadBytes = 20;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// 256 - 1,000,000 / rate, as the DSP's time constant byte. A rate of 0 has
// no time constant; it gets 0 rather than a division fault.
uint8_t TimeConstantOf(uint16_t rate) {
  if (rate == 0) return 0;
  return uint8_t(256u - 1'000'000u / rate);
}

// The time constant and stereo flag from the first block's header.
// `block` holds file offsets 25 to 44.
void ReadFirstBlock(const uint8_t* block, Sample& sample) {
  auto at = [block](uint32_t fileOffset) { return block + (fileOffset - kHeadBytes); };
  uint8_t type = *at(26);
  uint8_t tc = 0;
  switch (type) {
    case 1:
      tc = *at(30);
      break;
    case 8: {
      uint16_t tc16 = Le16(at(30));
      uint16_t rate = uint16_t(256'000'000u / (65536u - tc16));
      sample.stereo = *at(33) == 1;
      tc = TimeConstantOf(rate);
      break;
    }
    case 9: {
      uint16_t rate = Le16(at(30));
      sample.stereo = *at(35) == 2;
      tc = TimeConstantOf(rate);
      break;
    }
    default:
      break;  // no time constant for other block types
  }
  sample.timeConstant = tc;
}

}  // namespace

void Sound::CheckIo(uint16_t error) {
  if (error != platform::doserr::kOk) board_.dos.RunError(error);
}

void Sound::LoadSample(std::string_view fileName, Sample& sample) {
  std::string name(fileName.substr(0, 255));
  if (name.find('.') == std::string::npos) name += ".VOC";
  if (!soundReady) {
    soundError = kErrFormat;
    return;
  }
  sample = Sample{};
  uint16_t handle = 0;
  if (board_.dos.Open(name, platform::OpenMode::Read, handle) != platform::doserr::kOk) {
    soundError = kErrOpen;
    return;
  }
  uint32_t size = 0;
  CheckIo(board_.dos.FileSize(handle, size));
  if (size < kMinFileBytes) {
    board_.dos.Close(handle);
    soundError = kErrFormat;
    return;
  }
  uint8_t head[kHeadBytes];
  uint32_t done = 0;
  CheckIo(board_.dos.Read(handle, head, kHeadBytes, done));
  if (done < kSignatureBytes || std::memcmp(head, kSignature, kSignatureBytes) != 0) {
    board_.dos.Close(handle);
    soundError = kErrFormat;
    return;
  }
  uint32_t dataLength = size - kDataOffset;
  // The read buffer in conventional memory comes first, so that a failure
  // leaves no extended memory taken.
  FarPtr piece = board_.dos.GetMem(kLoadPieceBytes);
  if (piece.IsNull() || flat_.LargestFlatBlock() < dataLength ||
      !flat_.AllocFlat(sample.address, dataLength)) {
    if (!piece.IsNull()) board_.dos.FreeMem(piece);
    board_.dos.Close(handle);
    soundError = kErrNoMemory;
    return;
  }
  uint8_t block[kBlockHeadBytes];
  CheckIo(board_.dos.Read(handle, block, kBlockHeadBytes, done));
  std::memset(block + done, 0, kBlockHeadBytes - done);
  ReadFirstBlock(block, sample);
  ReadSampleData(handle, sample, dataLength, piece);
  board_.dos.FreeMem(piece);
  board_.dos.Close(handle);
}

void Sound::ReadSampleData(uint16_t handle, Sample& sample, uint32_t dataLength, FarPtr piece) {
  uint32_t copied = 0;
  for (;;) {
    // Never more than was allocated, should the file have grown meanwhile.
    uint32_t wanted = std::min(kLoadPieceBytes, dataLength - copied);
    uint32_t done = 0;
    CheckIo(board_.dos.ReadToMemory(handle, piece.Linear(), wanted, done));
    if (done > 0) flat_.CopyToFlatChecked(piece, sample.address + copied, uint16_t(done));
    copied += done;
    if (done < kLoadPieceBytes) break;
  }
  sample.length = copied;
}

}  // namespace knuffix::sound
