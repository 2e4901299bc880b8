/*
 * Finds the Sound Blaster's settings, either by parsing BLASTER or by probing the hardware. The
 * probe resets a DSP at one port after another until one answers, then plays a short block by DMA
 * with one IRQ candidate hooked at a time and watches for the interrupt. The steps share
 * probePort, probeIrq and irqSeen, so the port scan has to succeed before the IRQ search can talk
 * to the card.
 */
#include "sound/detection.h"

#include "sound/card_access.h"

namespace knuffix::sound {
namespace {

constexpr uint8_t kProbeDma = 1;
constexpr uint8_t kCmdProbe = 0x3D;
constexpr uint8_t kProbeFill = 0x7F;
// Vector of IRQ 2, which DetectIrq leaves as it found it.
constexpr uint8_t kFirstVector = 0x0A;
constexpr uint32_t kDmaPage = 0x10000;

// Capitals are enough, because ParseBlaster converts the text before it looks for digits.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kDecimalDigits = "0123456789";

// Keeps the value modulo 256 after each digit: "300" goes 3, 30, 300 and ends as 44. Expects
// decimal digits only; an empty text gives 0.
uint8_t DecimalLowByte(std::string_view digits) {
  uint8_t value = 0;
  for (char c : digits) value = uint8_t(value * 10 + (c - '0'));
  return value;
}

}  // namespace

SoundBlasterDetection::SoundBlasterDetection(platform::Board& board) : board_(board) {
  // The handler only sets the flag; acknowledging the card and the interrupt controllers is left
  // to DetectIrq. It captures this, so the destructor must unregister it.
  probeHandler_ = board_.ints.Register("SoundBlasterProbe", [this](platform::Regs&) { irqSeen = true; });
}

SoundBlasterDetection::~SoundBlasterDetection() { board_.ints.Unregister(probeHandler_); }

std::string SoundBlasterDetection::UpperCaseGerman(std::string text) {
  for (char& ch : text) {
    // Unsigned, because the umlaut codes above 0x7F would be negative in a signed char and match
    // none of the comparisons.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    else if (c == 0x84) c = 0x8E;  // ä
    else if (c == 0x94) c = 0x99;  // ö
    else if (c == 0x81) c = 0x9A;  // ü
    ch = char(c);
  }
  return text;
}

// Returns the run of allowed characters after the first occurrence of the letter: for "A220 I5 D1"
// and 'I' it stops at the end of the 5 and gives "5". The result is empty if the letter is
// missing, stands last or is followed by another character.
std::string SoundBlasterDetection::ExtractBlasterValue(std::string_view text, char letter,
                                                       std::string_view allowed) {
  size_t pos = text.find(letter);
  if (pos == std::string_view::npos || pos + 1 == text.size()) return {};
  size_t end = pos + 1;
  while (end < text.size() && allowed.find(text[end]) != std::string_view::npos) ++end;
  return std::string(text.substr(pos + 1, end - pos - 1));
}

// The output arguments are written only after all three values have passed, so a false result
// leaves them as they were.
bool SoundBlasterDetection::ParseBlaster(uint16_t& port, uint8_t& irq, uint8_t& dma,
                                         std::string& portText, size_t maxLength) {
  std::string text = UpperCaseGerman(board_.dos.GetEnv("BLASTER").value_or(""));
  std::string a = ExtractBlasterValue(text, 'A', kHexDigits);
  std::string i = ExtractBlasterValue(text, 'I', kDecimalDigits);
  std::string d = ExtractBlasterValue(text, 'D', kDecimalDigits);
  if (a.empty() || i.empty() || d.empty()) return false;
  uint8_t dmaValue = DecimalLowByte(d);
  uint8_t irqValue = DecimalLowByte(i);
  const PortEntry* entry = nullptr;
  for (const PortEntry& e : kPorts)
    if (e.text == a) {
      entry = &e;
      break;
    }
  // A port outside the table, a line beyond the two interrupt controllers
  // or one of the timer and keyboard, or a channel beyond the four 8-bit
  // ones names no card that can be driven: the entry counts as faulty.
  if (!entry || irqValue < 2 || irqValue > 15 || dmaValue > 3) return false;
  port = entry->port;
  irq = irqValue;
  dma = dmaValue;
  portText = (a + "h").substr(0, maxLength);
  return true;
}

// On a false result port and portText may already be set, because they are filled in before the
// IRQ search; irq changes only on success.
bool SoundBlasterDetection::DetectSoundBlaster(uint16_t& port, uint8_t& irq, std::string& portText,
                                               size_t maxLength) {
  probePort = kFirstScannedPort;
  probeIrq = kIrqCandidates[0];
  // A flag left over from an earlier run would end the candidate loop at once and count as a find.
  irqSeen = false;
  portFound = false;
  if (!ScanPorts()) return false;
  portFound = true;
  port = probePort;
  for (const PortEntry& e : kPorts)
    if (e.port == probePort) portText = std::string(e.text).substr(0, maxLength);
  if (!DetectIrq()) return false;
  irq = probeIrq;
  return true;
}

bool SoundBlasterDetection::ResetDsp() { return card::ResetDsp(board_, probePort); }

void SoundBlasterDetection::WriteDsp(uint8_t value) { card::WriteDsp(board_, probePort, value); }

bool SoundBlasterDetection::ScanPorts() {
  // On success the loop leaves probePort at the port that answered, and the later DSP accesses use
  // it.
  for (probePort = kFirstScannedPort; probePort <= kLastScannedPort; probePort += 0x10)
    if (ResetDsp()) return true;
  return false;
}

void SoundBlasterDetection::StartProbeOutput(uint32_t linear) {
  // The DSP command takes the length minus one, low byte first.
  constexpr uint16_t last = kProbeBytes - 1;
  card::ProgramDmaRead(board_, kProbeDma, linear, kProbeBytes);
  WriteDsp(card::kCmdSingleCycle8);
  WriteDsp(uint8_t(last));
  WriteDsp(uint8_t(last >> 8));
  // The channel number without kDmaMaskBit opens the channel. This comes last, when both the DMA
  // controller and the DSP know the transfer.
  board_.Out8(card::kDmaMask, kProbeDma);
}

// Saves the interrupt masks and a vector, tries the candidates, and restores everything whether or
// not one fired.
bool SoundBlasterDetection::DetectIrq() {
  platform::FarPtr firstVector = board_.ints.GetVector(kFirstVector);
  uint8_t masterMask = board_.In8(card::kMasterMask);
  uint8_t slaveMask = board_.In8(card::kSlaveMask);
  // Twice the probe's size: one of its halves lies inside one 64 KB page,
  // which the DMA controller cannot cross.
  platform::FarPtr block = board_.dos.GetMem(2 * kProbeBytes);
  // Nothing has been changed up to here, so there is nothing to restore.
  if (block.IsNull()) return false;
  uint32_t linear = block.Linear();
  // If the first half would cross a page, the second is used: a block at 0x1FFF0 that runs past
  // 0x20000 has its first and last byte in pages 1 and 2, and adding kProbeBytes moves the start
  // beyond the boundary.
  if (linear / kDmaPage != (linear + kProbeBytes - 1) / kDmaPage) linear += kProbeBytes;
  board_.mem.Fill(linear, kProbeFill, kProbeBytes);
  WriteDsp(kCmdProbe);
  for (uint8_t candidate : kIrqCandidates) {
    // Tested before probeIrq is assigned, so probeIrq keeps the candidate whose interrupt arrived.
    if (irqSeen) break;
    probeIrq = candidate;
    uint8_t vector = card::IrqVector(probeIrq);
    platform::FarPtr remembered = board_.ints.GetVector(vector);
    // The vector is set before the line is opened, so that the probe's interrupt finds this
    // handler.
    board_.ints.SetVector(vector, probeHandler_);
    card::SetIrqMasked(board_, probeIrq, false);
    StartProbeOutput(linear);
    // The transfer runs during this wait; the handler sets irqSeen if the card uses this line.
    board_.crt.Delay(kWindowMs);
    board_.ints.SetVector(vector, remembered);
    card::SetIrqMasked(board_, probeIrq, true);
    board_.In8(uint16_t(probePort + card::kDspStatus));
    // A slave line also occupies the master through the cascade, so both controllers need the end
    // of interrupt; otherwise they could hold back later interrupts.
    if (probeIrq >= 8) board_.Out8(card::kSlaveCommand, card::kEndOfInterrupt);
    board_.Out8(card::kMasterCommand, card::kEndOfInterrupt);
  }
  WriteDsp(card::kCmdSpeakerOn);
  board_.dos.FreeMem(block);
  board_.ints.SetVector(kFirstVector, firstVector);
  // Writing back the whole masks also undoes the cascade line that SetIrqMasked opens for
  // candidates of 8 and above.
  board_.Out8(card::kMasterMask, masterMask);
  board_.Out8(card::kSlaveMask, slaveMask);
  return irqSeen;
}

}  // namespace knuffix::sound
