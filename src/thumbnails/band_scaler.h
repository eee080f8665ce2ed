#pragma once
// Scales a picture on a helper thread while the codec is still decoding it:
// the codec reports each finished band of rows (FFmpeg's draw_horiz_band), the
// helper scales the bands into the output as they come, and when the picture
// comes out of the codec only the last band is left to scale. On two cores the
// scaling then costs almost nothing on top of the decode.
//
// Use per picture, from one owner thread (the decoding thread):
//   begin(scaler, out)  — before sending the packets;
//   band(...)           — from the codec's draw_horiz_band, on the same thread;
//   finish(picture)     — after the picture came out: waits for the helper,
//                         scales the last rows itself and answers whether
//                         `out` now holds all of `picture`.
// When `finish` answers false (bands missing, out of order, of another
// picture, or the scaler failed) the owner scales the whole picture itself;
// the helper never touches the scaler or `out` after `finish` returned.
//
// Threads: the helper thread lives from construction to destruction. Bands
// are handed over under one mutex, so the rows the helper reads were written
// before the band was reported; the codec does not write reported rows again.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace thumbnails {

class BandScaler {
 public:
  BandScaler();
  ~BandScaler();  // ends and joins the helper
  BandScaler(const BandScaler&) = delete;
  BandScaler& operator=(const BandScaler&) = delete;

  // Starts a picture: bands of `srcWidth` x `srcHeight` pictures in
  // `srcFormat` are scaled with `scaler` into `out`, both borrowed until
  // `finish`. The scaler must have been made for that size and format.
  void begin(SwsContext* scaler, int srcWidth, int srcHeight, int srcFormat, AVFrame* out);

  // Rows y … y+height−1 of `picture` are final; `offset` locates them in its
  // planes (draw_horiz_band's arguments). `frameStructure` is false for
  // field pictures, which are not scaled in bands.
  void band(const AVFrame* picture, const int offset[], int y, int height, bool frameStructure);

  // Waits until the helper has scaled every reported band, ends the picture
  // and answers whether `out` holds the whole of `picture` (the picture the
  // codec gave out, which must be the one whose bands were reported).
  bool finish(const AVFrame* picture);

 private:
  static constexpr int kPlanes = 4;
  // The helper is woken about this many times per picture.
  static constexpr int kBatches = 8;

  struct Band {
    const uint8_t* rows[kPlanes];  // where row `y` starts in each plane
    int y;
    int height;
  };

  void run();
  void failLocked();
  bool readyLocked() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  bool quit_ = false;
  bool active_ = false;  // between begin and finish, while nothing went wrong
  bool failed_ = false;
  bool helperBusy_ = false;
  SwsContext* scaler_ = nullptr;
  AVFrame* out_ = nullptr;
  int srcWidth_ = 0;
  int srcHeight_ = 0;
  int srcFormat_ = -1;
  const uint8_t* planes_[kPlanes] = {};  // data of the picture the bands belong to
  int linesize_[kPlanes] = {};
  std::vector<Band> bands_;  // reported in this picture, in order
  size_t taken_ = 0;         // bands the helper has taken
  int takenY_ = 0;           // rows 0 … takenY_−1 are taken
  int batchRows_ = 16;       // rows worth waking the helper for
  int reportedY_ = 0;        // rows 0 … reportedY_−1 are final
  int scaledY_ = 0;          // rows 0 … scaledY_−1 are scaled

  std::thread thread_;
};

}  // namespace thumbnails
