// The four-channel mixer and the choice of a channel for a new sample.
#include <algorithm>

#include "sound/sound.h"

namespace knuffix::sound {

void Sound::MixBlock(FarPtr buffer) {
  uint8_t out[kBlockBytes];
  for (uint8_t& o : out) {
    uint16_t sum = 0;
    for (Channel& c : channels) {
      if (c.free) {
        sum = uint16_t(sum + 128);
      } else if (int32_t(c.position) >= int32_t(c.length) - kEndMargin) {
        // The end: silence now, and either the start again next time or idle.
        c.position = 0;
        sum = uint16_t(sum + 128);
        if (!c.loop) c.free = true;
      } else {
        uint8_t b = flat_.PeekFlat(c.address + c.position);
        sum = uint16_t(sum + uint8_t((b * c.volume) >> 6));
        ++c.position;
      }
    }
    o = uint8_t(((sum >> 2) * masterVolume) >> 6);
  }
  board_.mem.WriteBlock(buffer.Linear(), out, sizeof out);
}

void Sound::TakeChannel(Channel& c, const Sample& sample, uint8_t priority, uint8_t volume,
                        bool loop) {
  // The fields in their fixed order; an interrupt mixing in between would
  // at worst take one output position from a half-written channel.
  c.priority = priority;
  c.volume = volume;
  c.address = sample.address;
  c.length = sample.length;
  c.position = 0;
  c.stereo = sample.stereo ? 1 : 0;
  c.free = false;
  c.timeConstant = sample.timeConstant;
  c.loop = loop;
}

void Sound::PlaySample(const Sample& sample, uint8_t priority, uint8_t volume, uint8_t channel,
                       bool loop) {
  volume = std::min(volume, kMaxVolume);
  if (channel < channels.size() &&
      (channels[channel].free || channels[channel].priority <= priority)) {
    TakeChannel(channels[channel], sample, priority, volume, loop);
    return;
  }
  for (Channel& c : channels)
    if (c.free) return TakeChannel(c, sample, priority, volume, loop);
  for (Channel& c : channels)
    if (c.priority < priority) return TakeChannel(c, sample, priority, volume, loop);
  for (Channel& c : channels)
    if (c.priority == priority) return TakeChannel(c, sample, priority, volume, loop);
}

}  // namespace knuffix::sound
