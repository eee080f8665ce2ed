/*
 * Builds the media files the thumbnail tests use, each at most once, in a fixture folder that
 * persists between runs. recipe maps each Media value to a file name and to shell commands, mostly
 * ffmpeg encodes of generated sources. mediaPath returns the file if it already exists. Otherwise
 * it runs the commands into a temporary name carrying the process id, then renames the result into
 * place. Two cases get extra handling: the "CUT" recipe is made by halving another fixture, and
 * the rotated clip is remuxed afterwards with a display matrix. frameNumberOf reads back the frame
 * number that the time-coded sources encode as a grey level.
 */
#include "media_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace thumbnails_test {
namespace {

namespace fs = std::filesystem;

struct Recipe {
  const char* name;
  // Shell commands; "%OUT%" is the file to write, "%TMP%" a scratch prefix,
  // "%FFMPEG%" the ffmpeg command for the second and later commands.
  const char* commands;
};

#define FFMPEG_PLACEHOLDER "%FFMPEG%"

// Prefixed to the first command of every recipe. The trailing space lets a recipe's text follow
// directly. -nostdin keeps ffmpeg off standard input, -y overwrites, and -loglevel error keeps the
// test output quiet.
constexpr const char* kFfmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";

// Frame n is a flat grey of luma 16 + 2n.
#define TIME_CODED \
  "-f lavfi -i nullsrc=size=64x48:rate=5:duration=20,format=gray,geq=lum=16+2*N -pix_fmt yuv420p"
// At the source's 5 frames per second, -g 5 with scenecut=0 puts a key frame every 5 frames, that
// is every second. Each frame lasts 0.2 s, so frame 99 has luma 16 + 198 = 214.
#define H264_TIME_CODED "-c:v libx264 -preset ultrafast -g 5 -bf 2 -x264-params scenecut=0"

Recipe recipe(Media media) {
  switch (media) {
    // 90 s at 5 fps with -g 50 and -keyint_min 50 gives a key frame every 10 s, at 0, 10, … 80 s.
    case Media::LongGop1080:
      return {"long_gop_1080p.mp4",
              "-f lavfi -i testsrc2=size=1920x1080:rate=5:duration=90 -c:v libx264 -preset "
              "ultrafast -bf 2 -g 50 -keyint_min 50 -x264-params scenecut=0 -pix_fmt yuv420p "
              "-movflags +faststart %OUT%"};
    // 25 frames per group at 25 fps: one key frame each second.
    case Media::SmallH264:
      return {"small_h264.mp4",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v libx264 -preset "
              "ultrafast -g 25 -x264-params scenecut=0 -pix_fmt yuv420p -movflags +faststart "
              "%OUT%"};
    case Media::HevcMkv:
      return {"hevc.mkv",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v libx265 -preset "
              "ultrafast -x265-params keyint=25:min-keyint=25:scenecut=0:log-level=error "
              "-pix_fmt yuv420p %OUT%"};
    case Media::MpegTs:
      return {"mpeg2.ts",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v mpeg2video -g 25 "
              "-bf 2 -q:v 4 -f mpegts %OUT%"};
    case Media::MpegPs:
      return {"mpeg2.mpg",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v mpeg2video -g 25 "
              "-bf 2 -q:v 4 -f mpeg %OUT%"};
    case Media::Avi:
      return {"mpeg4.avi",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v mpeg4 -g 25 -q:v 4 "
              "%OUT%"};
    case Media::RawH264:
      return {"raw.h264",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v libx264 -preset "
              "ultrafast -g 25 -x264-params scenecut=0 -pix_fmt yuv420p -f h264 %OUT%"};
    // Red 320x240 for 2 s, then blue 160x120 offset to start at 2 s. The two MPEG-TS pieces are
    // joined byte for byte. The second encode needs %FFMPEG% because only the first command
    // receives kFfmpeg's prefix.
    case Media::ResolutionChange:
      return {"resolution_change.ts",
              "-f lavfi -i color=c=red:size=320x240:rate=25:duration=2 -c:v libx264 -preset "
              "ultrafast -g 25 -pix_fmt yuv420p -f mpegts %TMP%a.ts && " FFMPEG_PLACEHOLDER
              "-f lavfi -i color=c=blue:size=160x120:rate=25:duration=2 -c:v libx264 -preset "
              "ultrafast -g 25 -pix_fmt yuv420p -output_ts_offset 2 -f mpegts %TMP%b.ts && "
              "cat %TMP%a.ts %TMP%b.ts > %OUT% && rm -f %TMP%a.ts %TMP%b.ts"};
    case Media::Rotate90:
      // Encoded unrotated; mediaPath adds the 90-degree display matrix afterwards.
      return {"rotate90.mp4",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -c:v libx264 -preset "
              "ultrafast -g 25 -pix_fmt yuv420p %OUT%"};
    case Media::TruncatedIndexed:
      // Not a shell command: mediaPath recognises the "CUT " prefix and keeps the first half of
      // small_h264.mp4.
      return {"truncated_indexed.mp4", "CUT small_h264.mp4"};
    case Media::TruncatedNoIndex:
      // Without +faststart the MP4 index is written after the media data, so keeping only the
      // first 20000 bytes leaves the file without it.
      return {"truncated_no_index.mp4",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -c:v libx264 -preset "
              "ultrafast -g 25 -pix_fmt yuv420p %TMP%full.mp4 && "
              "head -c 20000 %TMP%full.mp4 > %OUT% && rm -f %TMP%full.mp4"};
    case Media::AudioOnly:
      return {"audio_only.wav", "-f lavfi -i sine=frequency=440:duration=1 %OUT%"};
    case Media::InterlacedH264:
      return {"interlaced_h264.mp4",
              "-f lavfi -i testsrc2=size=720x576:rate=25:duration=4 -c:v libx264 -preset "
              "ultrafast -flags +ildct+ilme -x264-params tff=1:scenecut=0 -g 25 -pix_fmt "
              "yuv420p %OUT%"};
    case Media::TimeCodedMp4:
      return {"time_coded.mp4", TIME_CODED " " H264_TIME_CODED " %OUT%"};
    case Media::TimeCodedMkv:
      return {"time_coded.mkv", TIME_CODED " " H264_TIME_CODED " %OUT%"};
    case Media::TimeCodedTs:
      return {"time_coded.ts", TIME_CODED " -c:v mpeg2video -g 5 -bf 2 -q:v 2 -f mpegts %OUT%"};
    case Media::TimeCodedPs:
      // Noise in the top quarter makes each picture larger than a pack, so
      // that most pictures begin a PES packet, as on a DVD.
      return {"time_coded_noisy.mpg",
              "-f lavfi -i "
              "\"nullsrc=size=320x240:rate=5:duration=20,format=gray,geq=lum='if(lt(Y,60),"
              "random(1)*255,16+2*N)'\" -pix_fmt yuv420p -c:v mpeg2video -g 5 -bf 2 -q:v 2 "
              "-f mpeg %OUT%"};
    case Media::TimeCodedRawH264:
      return {"time_coded.h264", TIME_CODED " " H264_TIME_CODED " -f h264 %OUT%"};
    case Media::OneKeyFrame:
      // -g 1000 exceeds the 100 frames of the 20-second source, so only the first frame is a key
      // frame.
      return {"one_key_frame.mp4", TIME_CODED
              " -c:v libx264 -preset ultrafast -g 1000 -bf 2 -x264-params "
              "scenecut=0 %OUT%"};
    case Media::OneFrame:
      return {"one_frame.mp4",
              "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 1 -c:v libx264 -preset "
              "ultrafast -pix_fmt yuv420p %OUT%"};
    case Media::ThinPixels:
      // setsar=1/100 marks each pixel as a hundred times taller than wide.
      return {"thin_pixels.mp4",
              "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2,setsar=1/100 -c:v libx264 "
              "-preset ultrafast -pix_fmt yuv420p %OUT%"};
  }
  return {"", ""};
}

// THUMBNAIL_FIXTURE_DIR is supplied at build time.
fs::path fixtureFolder() { return fs::path(THUMBNAIL_FIXTURE_DIR); }

// The search resumes after the inserted text. Replacement text that contains the pattern is
// therefore never rescanned, which would otherwise loop without end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Rewrites the MP4 at `path` with a display matrix that turns the picture
// `degrees` clockwise, as a camera's "rotate" tag does. (ffmpeg 5.1's command
// line drops "-metadata:s:v rotate=…" when it encodes.)
bool setRotation(const std::string& path, int degrees) {
  // The original is moved aside and its packets are remuxed back into `path` unchanged. The only
  // addition is the display matrix on each video stream.
  const std::string source = path + ".plain.mp4";
  fs::rename(path, source);
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  bool ok = avformat_open_input(&in, source.c_str(), nullptr, nullptr) >= 0 &&
            avformat_find_stream_info(in, nullptr) >= 0 &&
            avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) >= 0;
  for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
    AVStream* stream = avformat_new_stream(out, nullptr);
    ok = stream && avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) >= 0;
    if (!ok) break;
    // A zero tag lets the MP4 muxer choose its own tag for the codec.
    stream->codecpar->codec_tag = 0;
    // Only a hint. avformat_write_header may change it, which is why packets are rescaled against
    // the output stream's time base after the header.
    stream->time_base = in->streams[i]->time_base;
    if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      auto* matrix = reinterpret_cast<int32_t*>(
          av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
      ok = matrix != nullptr;
      // Set takes a clockwise angle (get answers an anticlockwise one).
      if (ok) av_display_rotation_set(matrix, degrees);
    }
  }
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(out, nullptr) >= 0;
  AVPacket* packet = av_packet_alloc();
  while (ok && av_read_frame(in, packet) >= 0) {
    // Converts each packet's timestamps from the input stream's time base to the output stream's.
    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                         out->streams[packet->stream_index]->time_base);
    ok = av_interleaved_write_frame(out, packet) >= 0;
    av_packet_unref(packet);
  }
  ok = ok && av_write_trailer(out) >= 0;
  av_packet_free(&packet);
  // pb is set only if avio_open succeeded.
  if (out && out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  // The aside copy is deleted whether or not the remux succeeded.
  fs::remove(source);
  return ok;
}

}  // namespace

std::string mediaPath(Media media) {
  const Recipe r = recipe(media);
  const fs::path folder = fixtureFolder();
  const fs::path out = folder / r.name;
  // An existing file is reused, so each fixture is generated at most once per fixture folder.
  if (fs::exists(out)) return out.string();
  fs::create_directories(folder);

  // The process id keeps concurrent test processes from writing the same temporary files. The
  // rename at the end then publishes only finished files.
  const std::string unique = std::to_string(::getpid()) + "_";
  const fs::path tmpOut = folder / (unique + r.name);
  const std::string tmpPrefix = (folder / unique).string();
  const std::string commands = r.commands;
  // rfind from position 0 tests whether the text starts with "CUT ".
  if (commands.rfind("CUT ", 0) == 0) {
    // Half of another fixture.
    const std::string source = mediaPath(Media::SmallH264);
    const auto size = fs::file_size(source);
    std::ifstream in(source, std::ios::binary);
    // Half the source's size, rounded down.
    std::string bytes(size / 2, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Writes only as many bytes as were actually read.
    std::ofstream(tmpOut, std::ios::binary).write(bytes.data(), in.gcount());
  } else {
    std::string shell = std::string(kFfmpeg) + commands;
    shell = replaceAll(shell, FFMPEG_PLACEHOLDER, kFfmpeg);
    // Single quotes keep the shell from splitting a path that contains spaces.
    shell = replaceAll(shell, "%OUT%", "'" + tmpOut.string() + "'");
    shell = replaceAll(shell, "%TMP%", "'" + tmpPrefix + "'");
    const int status = std::system(shell.c_str());
    // ffmpeg or a later shell command failed. The test records a failure and gets an empty path.
    if (status != 0) {
      ADD_FAILURE() << "could not make " << r.name << ": " << shell;
      return {};
    }
  }
  // Only the rotated fixture gets the display matrix, and it must be added before the file is
  // renamed into place.
  if (media == Media::Rotate90 && !setRotation(tmpOut.string(), 90)) {
    ADD_FAILURE() << "could not set the rotation of " << r.name;
    return {};
  }
  // On the same filesystem, rename replaces atomically, so readers see either no file or a whole
  // one.
  fs::rename(tmpOut, out);
  return out.string();
}

// The grey 16 + 2n from TIME_CODED comes back in the low byte. Adding 0.5 rounds to the nearest
// frame: red 56 gives (56 − 16) / 2 + 0.5 = 20.5, truncated to 20.
int frameNumberOf(uint32_t rgba) {
  // The grey 16 + 2n comes back as red 16 + 2n.
  const double red = rgba & 0xFF;
  return static_cast<int>((red - 16.0) / 2.0 + 0.5);
}

}  // namespace thumbnails_test
