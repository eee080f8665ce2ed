#pragma once
// Decodes one packet block into one thumbnail, synchronously on the calling
// thread: flush the codec (every block starts from a clean state), send the
// block's packets and then the end-of-stream marker until a picture comes
// out, scale it straight into a packed RGBA frame of the output size.
//
// The scaler is made once for the stream's size and format and kept; it is
// remade (with the printed line "frame changed from …") only when a decoded
// picture differs.
//
// With `ScaleWhile::Decoding`, H.264 pictures are scaled band by band on a
// helper thread (`BandScaler`) while the codec decodes the rows below, so a
// thumbnail costs little more than its decode; whenever that does not give
// the whole picture, it is scaled after the decode as usual.
//
// Threads: not thread-safe; one thread at a time opens, decodes and closes
// (the owner may hand the decoder to another thread between those calls).
// Failures are printed and answered as false or an empty pointer.

#include <memory>

#include "thumbnails/band_scaler.h"
#include "thumbnails/video_frame.h"
#include "thumbnails/video_packet_block.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct SwsContext;

namespace thumbnails {

// How the decoded picture is brought down to the output size. `Bilinear` for
// sheets; `Area` (averaging, cheaper than bilinear on large reductions and at
// least as clean) for hover, where every millisecond shows.
enum class ScaleFilter { Bilinear, Area };

// When the picture is scaled: after the decode on the calling thread, or
// during it on a helper thread (one more thread while open).
enum class ScaleWhile { AfterDecoding, Decoding };

class BlockDecoder {
 public:
  BlockDecoder() = default;
  ~BlockDecoder();  // closes
  BlockDecoder(const BlockDecoder&) = delete;
  BlockDecoder& operator=(const BlockDecoder&) = delete;

  // Opens a decoder for the stream's codec with default options and makes the
  // scaler when the stream tells its size and pixel format (otherwise on the
  // first picture). Prints "Can't find video codec for <id>" or "Can't open
  // video codec for <id>" and answers false on failure (nothing left open).
  // The output size must be positive.
  bool open(const AVCodecParameters* parameters, int outWidth, int outHeight, ScaleFilter filter,
            ScaleWhile when = ScaleWhile::AfterDecoding);
  void close();
  bool isOpen() const { return codec_ != nullptr; }

  // The block's key frame as a thumbnail carrying the block's index, rotation
  // and time; empty when the block gives no picture (after printing "Send
  // packet error: …" or "Receive frame error: …") or when out of memory.
  std::unique_ptr<VideoFrame> decode(const VideoPacketBlock& block);

  // Whether the last `decode` delivered a picture scaled while decoding.
  bool scaledInBands() const { return scaledInBands_; }

 private:
  static void onBand(AVCodecContext* codec, const AVFrame* picture, int offset[], int y, int type,
                     int height);
  bool makeScaler(int width, int height, int format);
  bool receive(const VideoPacketBlock& block);
  bool scaleWhole(AVFrame* out);

  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;  // the decoded picture, unreferenced after each block
  SwsContext* scaler_ = nullptr;
  int flags_ = 0;  // swscale flags of the filter
  int outWidth_ = 0;
  int outHeight_ = 0;
  int srcWidth_ = 0;
  int srcHeight_ = 0;
  int srcFormat_ = -1;
  bool scaledInBands_ = false;
  std::unique_ptr<BandScaler> bands_;  // with ScaleWhile::Decoding for H.264
};

}  // namespace thumbnails
