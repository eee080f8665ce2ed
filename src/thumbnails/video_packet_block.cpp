/*
 * Each block allocates its two packets when it is built and frees them when destroyed; takePacket
 * fills them in order by moving references in, and position reads the first one's byte offset.
 */
#include "thumbnails/video_packet_block.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace thumbnails {

VideoPacketBlock::VideoPacketBlock() {
  for (AVPacket*& packet : packets) packet = av_packet_alloc();
}

VideoPacketBlock::~VideoPacketBlock() {
  for (AVPacket*& packet : packets) av_packet_free(&packet);
}

bool VideoPacketBlock::takePacket(AVPacket* packet) {
  // A slot whose allocation failed stays null, so the block refuses packets from there on.
  if (packetCount >= kMaxPackets || !packets[packetCount]) return false;
  av_packet_move_ref(packets[packetCount], packet);
  ++packetCount;
  return true;
}

int64_t VideoPacketBlock::position() const {
  return packetCount > 0 && packets[0]->pos >= 0 ? packets[0]->pos : -1;
}

}  // namespace thumbnails
