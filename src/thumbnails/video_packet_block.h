#pragma once
// What the demux thread hands to the decoders: the packet of one key frame
// (and, for MPEG transport streams, the packet after it) with the block's place
// in the batch, the stream's rotation and the key frame's time.
//
// Ownership: shared between the demux thread and one decoder through
// std::shared_ptr; the block owns its packets' data and frees it when
// destroyed. A block is filled by one thread before it is queued and only read
// afterwards.

#include <cstdint>

struct AVPacket;

namespace thumbnails {

struct VideoPacketBlock {
  static constexpr int kMaxPackets = 2;

  VideoPacketBlock();
  ~VideoPacketBlock();
  VideoPacketBlock(const VideoPacketBlock&) = delete;
  VideoPacketBlock& operator=(const VideoPacketBlock&) = delete;

  // Moves the data of `packet` into the next free slot (leaving `packet` blank).
  // False, and nothing moved, when both slots are taken.
  bool takePacket(AVPacket* packet);

  // Where the first packet lies in the file, in bytes; −1 when unknown.
  int64_t position() const;

  int32_t index = -1;    // 0 … N−1 in a batch; −1 on demand
  int32_t rotation = 0;  // the stream's rotation in degrees
  int64_t time = -1;     // µs; time of the first packet, −1 until set
  AVPacket* packets[kMaxPackets] = {nullptr, nullptr};  // allocated with the block
  int32_t packetCount = 0;                              // packets stored: 0, 1 or 2
};

}  // namespace thumbnails
