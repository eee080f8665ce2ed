/*
 * Owns one decoded AVFrame together with its cell index, rotation and time, and frees the frame
 * along with the object; the accessors read the first plane and answer 0 or null when there is no
 * frame.
 */
#include "thumbnails/video_frame.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace thumbnails {

VideoFrame::VideoFrame(int32_t index, int32_t rotation, int64_t time, AVFrame* frame)
    : index(index), rotation(rotation), time(time), frame(frame) {}

VideoFrame::~VideoFrame() { av_frame_free(&frame); }

int VideoFrame::width() const { return frame ? frame->width : 0; }
int VideoFrame::height() const { return frame ? frame->height : 0; }
int VideoFrame::bytesPerLine() const { return frame ? frame->linesize[0] : 0; }
const uint8_t* VideoFrame::pixels() const { return frame ? frame->data[0] : nullptr; }

}  // namespace thumbnails
