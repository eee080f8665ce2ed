// Thumbnail pipeline against what a user would otherwise run, in one run:
//
//  1. A 25-thumbnail sheet at 288x162 from a 1080p H.264 file with a key frame
//     every second, so that the 25 times are 25 distinct pictures for every
//     side (ThumbnailRetriever)
//     against 25 runs of ffmpegthumbnailer and 25 runs of the ffmpeg command
//     line doing the same work as we do (input seeking to the key frame at or
//     before the time, key frames only, one picture scaled and thrown away;
//     no accurate seek, which would decode seconds of video per picture and
//     compare the mismatch instead of the pipeline), and against the limit: a loop in this process
//     doing only the same 25 seeks, one-packet decodes and scalings, run on one
//     thread and on two.
//  2. Hover: 200 random requests to a HintViewManager on the 1080p file and on
//     a 4K file, p50 and p95 from request to frame, against the time of one
//     key-frame decode on the same file; once as shipped, with the pictures of
//     key frames seen before kept, and once with none kept, so that every
//     request decodes. Each request alternates with a bare decode of the key
//     frame it lands on, so both sides share the machine's load of the moment
//     (on a shared host it swings from second to second). The share of
//     requests that land on a key frame asked for before (answered from the
//     kept pictures when they are kept) is printed beside the figures; a file
//     with a key frame every second makes decoding dominate.
//
// The files are encoded the way typical downloads are (x264's veryfast
// preset at CRF 23: CABAC, deblocking, B-frames), with a key frame every 10 s.
// The hover-only files: one encoded as the 1080p file with a key frame every
// second; one encoded with the ultrafast preset (no CABAC, no
// deblocking): its key frames decode in a fraction of the time, so the
// pipeline's own costs (seeking, reading, scaling, hand-overs) weigh most
// there.
//
// The media is generated with ffmpeg into the folder given as the first
// argument (default: ./thumbnail_bench_media) and kept for later runs.
// Ratios are printed; the run does not fail on them.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "thumbnails/diagnostics.h"
#include "thumbnails/hint_view_manager.h"
#include "thumbnails/thumbnail_retriever.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCount = 25;
constexpr int kWidth = 288;
constexpr int kHeight = 162;
constexpr int kSheetRepeats = 5;
constexpr int kHoverRequests = 200;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process, all threads: unlike wall time it does not
// grow when other programs share the cores.
double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  return values[at];
}

struct Percentiles {
  double p50;
  double p95;
};

Percentiles percentiles(const std::vector<double>& values) {
  return {percentile(values, 0.5), percentile(values, 0.95)};
}

std::string loadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  char text[64] = "?";
  if (file) {
    if (!std::fgets(text, sizeof text, file)) text[0] = 0;
    std::fclose(file);
  }
  std::string result(text);
  while (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// `quality`: the x264 preset and rate; `gop`: frames from one key frame to the next.
std::string makeMedia(const fs::path& folder, const char* name, const char* source,
                      const char* quality, const char* gop) {
  const fs::path out = folder / name;
  if (fs::exists(out)) return out.string();
  std::printf("generating %s ...\n", out.c_str());
  std::fflush(stdout);
  const fs::path tmp = folder / (std::string("tmp_") + name);
  const std::string command =
      std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i ") + source +
      " -c:v libx264 " + quality + " -g " + gop + " -keyint_min " + gop +
      " -x264-params scenecut=0 -pix_fmt yuv420p -movflags +faststart '" + tmp.string() + "'";
  if (!run(command)) {
    std::fprintf(stderr, "could not generate %s\n", name);
    std::exit(1);
  }
  fs::rename(tmp, out);
  return out.string();
}

int64_t durationUs(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  avformat_find_stream_info(format, nullptr);
  const int64_t duration = format->duration;
  avformat_close_input(&format);
  return duration;
}

std::vector<int64_t> sheetTargets(int64_t duration) {
  std::vector<int64_t> targets;
  const int64_t step = duration / kCount;
  for (int i = 0; i < kCount; ++i) targets.push_back(step / 2 + i * step);
  return targets;
}

std::string clock(int64_t us) {
  const int64_t ms = us / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", int(ms / 3600000), int(ms / 60000 % 60),
                int(ms / 1000 % 60), int(ms % 1000));
  return text;
}

// --- the pipeline ---------------------------------------------------------

class CountingListener : public thumbnails::FrameListener {
 public:
  void onFrame(std::unique_ptr<thumbnails::VideoFrame>) override { ++frames; }
  void onFrameDone(bool) override {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    changed.notify_all();
  }
  void onError(const std::string&) override {}
  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return done; });
  }
  std::atomic<int> frames{0};
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};

double sheetOnce(const std::string& path, int* frames) {
  CountingListener listener;
  const auto start = Clock::now();
  thumbnails::ThumbnailRetriever retriever;
  retriever.setPath(path);
  retriever.setSize(kWidth, kHeight);
  retriever.setCount(kCount);
  retriever.setFrameListener(&listener);
  retriever.start();
  listener.wait();
  retriever.stop();
  const double ms = msSince(start);
  *frames = listener.frames;
  return ms;
}

// --- the limit: seeks, one-packet decodes and scalings, nothing else --------

struct Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* out = av_frame_alloc();
  int stream = -1;

  explicit Decoder(const std::string& path) {
    avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, par);
    avcodec_open2(codec, decoder, nullptr);
    scaler =
        sws_getContext(par->width, par->height, static_cast<AVPixelFormat>(par->format), kWidth,
                       kHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    out->format = AV_PIX_FMT_RGBA;
    out->width = kWidth;
    out->height = kHeight;
    av_frame_get_buffer(out, 1);
  }
  ~Decoder() {
    sws_freeContext(scaler);
    av_frame_free(&out);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool readKeyPacket(int64_t target) {
    if (av_seek_frame(format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_KEY)) return true;
      av_packet_unref(packet);
    }
    return false;
  }

  bool decodePacket() {
    avcodec_flush_buffers(codec);
    avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    if (avcodec_receive_frame(codec, frame) != 0) {
      avcodec_send_packet(codec, nullptr);
      if (avcodec_receive_frame(codec, frame) != 0) return false;
    }
    return true;
  }

  void thumbnail(int64_t target) {
    if (!readKeyPacket(target) || !decodePacket()) return;
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    av_frame_unref(frame);
  }
};

double limitLoop(const std::string& path, const std::vector<int64_t>& targets, int threads) {
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      Decoder decoder(path);
      for (size_t i = t; i < targets.size(); i += threads) decoder.thumbnail(targets[i]);
    });
  }
  for (auto& worker : workers) worker.join();
  return msSince(start);
}

// The hover request's work with nothing else: seek, read the key packet,
// decode it, scale to the hover size; p50 and p95 over 200 random times.
Percentiles bareRequestMs(const std::string& path, int width, int height) {
  Decoder decoder(path);
  SwsContext* scaler = nullptr;
  AVFrame* out = av_frame_alloc();
  out->format = AV_PIX_FMT_RGBA;
  out->width = width;
  out->height = height;
  av_frame_get_buffer(out, 1);
  const int64_t duration = durationUs(path);
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int64_t> pick(0, duration - 1);
  std::vector<double> times;
  for (int i = 0; i < kHoverRequests; ++i) {
    const auto start = Clock::now();
    if (!decoder.readKeyPacket(pick(random)) || !decoder.decodePacket()) continue;
    const AVFrame* frame = decoder.frame;
    // The hover manager averages areas: the same scaler here.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), width, height,
                                  AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr);
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    av_frame_unref(decoder.frame);
    times.push_back(msSince(start));
  }
  sws_freeContext(scaler);
  av_frame_free(&out);
  return percentiles(times);
}

// --- the command lines ----------------------------------------------------

double commandRuns(const std::string& what, const std::string& path,
                   const std::vector<int64_t>& targets, const fs::path& folder) {
  const auto start = Clock::now();
  for (size_t i = 0; i < targets.size(); ++i) {
    const std::string out = (folder / ("cli_" + std::to_string(i) + ".png")).string();
    std::string command;
    if (what == "ffmpegthumbnailer") {
      command = "ffmpegthumbnailer -i '" + path + "' -o '" + out + "' -s " +
                std::to_string(kWidth) + " -t " + clock(targets[i]) + " >/dev/null 2>&1";
    } else {
      command =
          "ffmpeg -nostdin -hide_banner -loglevel error -y -skip_frame nokey "
          "-noaccurate_seek -ss " +
          std::to_string(targets[i] / 1e6) + " -i '" + path +
          "' -frames:v 1 -vf scale=" + std::to_string(kWidth) + ":" + std::to_string(kHeight) +
          " -pix_fmt rgba -f rawvideo /dev/null";
    }
    if (!run(command)) std::fprintf(stderr, "failed: %s\n", command.c_str());
  }
  return msSince(start);
}

// --- hover ----------------------------------------------------------------

struct HoverFigures {
  Percentiles hover;   // request to frame
  Percentiles decode;  // decoding alone the key frames the same requests land on
  double repeatShare;  // requests landing on a key frame an earlier one landed on
};

// Decoding alone (flush, send, drain) of the key packet at or before `time`;
// `keyFrame`, when given, receives that packet's position in the file.
double keyFrameDecodeMs(Decoder& decoder, int64_t time, int64_t* keyFrame = nullptr) {
  if (!decoder.readKeyPacket(time)) return -1;
  if (keyFrame) *keyFrame = decoder.packet->pos;
  const auto start = Clock::now();
  decoder.decodePacket();
  const double ms = msSince(start);
  av_frame_unref(decoder.frame);
  return ms;
}

// One key-frame decode: the median over 15 key frames spread over the file.
double keyFrameDecodeMedianMs(const std::string& path) {
  Decoder decoder(path);
  const int64_t duration = durationUs(path);
  keyFrameDecodeMs(decoder, 0);  // the codec's first picture allocates its pools
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) times.push_back(keyFrameDecodeMs(decoder, duration * i / 15));
  return median(times);
}

// 200 random requests, each followed or preceded (alternately) by the bare
// decode of its key frame, so both see the same load. Unless `keepPictures`,
// nothing is kept and every request decodes.
HoverFigures hover(const std::string& path, int width, int height, bool keepPictures) {
  std::mutex mutex;
  std::condition_variable changed;
  int frames = 0;
  thumbnails::HintViewManager manager;
  manager.setPath(path);
  manager.setSize(width, height);
  if (!keepPictures) manager.setCacheBytes(0);
  manager.setFrameCallback([&](std::unique_ptr<thumbnails::VideoFrame>) {
    std::lock_guard<std::mutex> lock(mutex);
    ++frames;
    changed.notify_all();
  });
  manager.start();
  const auto request = [&](int64_t time) {
    std::unique_lock<std::mutex> lock(mutex);
    const int before = frames;
    const auto start = Clock::now();
    manager.requestFrame(time);
    changed.wait(lock, [&] { return frames > before; });
    return msSince(start);
  };
  Decoder decoder(path);
  const int64_t duration = durationUs(path);
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int64_t> pick(0, duration - 1);
  request(pick(random));  // warms up (opens the file)
  keyFrameDecodeMs(decoder, 0);
  std::vector<double> latencies;
  std::vector<double> decodes;
  std::vector<int64_t> keyFramesSeen;
  int repeats = 0;
  for (int i = 0; i < kHoverRequests; ++i) {
    const int64_t time = pick(random);
    int64_t keyFrame = -1;
    if (i % 2) decodes.push_back(keyFrameDecodeMs(decoder, time, &keyFrame));
    latencies.push_back(request(time));
    if (i % 2 == 0) decodes.push_back(keyFrameDecodeMs(decoder, time, &keyFrame));
    if (std::find(keyFramesSeen.begin(), keyFramesSeen.end(), keyFrame) != keyFramesSeen.end()) {
      ++repeats;
    } else {
      keyFramesSeen.push_back(keyFrame);
    }
  }
  manager.stop();
  return {percentiles(latencies), percentiles(decodes), double(repeats) / kHoverRequests};
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("thumbnail_bench_media");
  fs::create_directories(folder);
  // The pipeline's per-file diagnostics would drown the figures.
  thumbnails::setDiagnosticSink([](const std::string&) {});

  const char* typical = "-preset veryfast -crf 23";
  const std::string hd = makeMedia(folder, "bench_1080p_veryfast.mp4",
                                   "testsrc2=size=1920x1080:rate=25:duration=120", typical, "250");
  const std::string uhd = makeMedia(folder, "bench_2160p_veryfast.mp4",
                                    "testsrc2=size=3840x2160:rate=5:duration=60", typical, "50");
  const std::string dense =
      makeMedia(folder, "bench_1080p_veryfast_gop1s.mp4",
                "testsrc2=size=1920x1080:rate=25:duration=120", typical, "25");
  const std::string cheap =
      makeMedia(folder, "bench_1080p_ultrafast.mp4", "testsrc2=size=1920x1080:rate=25:duration=120",
                "-preset ultrafast -crf 30", "250");
  const std::vector<int64_t> targets = sheetTargets(durationUs(dense));
  std::printf("1080p file: H.264 1920x1080 25 fps, 120 s, veryfast CRF 23, key frame every 10 s\n");
  std::printf("4K file:    H.264 3840x2160 5 fps, 60 s, veryfast CRF 23, key frame every 10 s\n");
  std::printf("dense file: as the 1080p file, key frame every second (the sheet, and hover)\n");
  std::printf("cheap file: as the 1080p file, ultrafast CRF 30 (hover only)\n\n");

  // Warm the page cache so every side reads from memory.
  run("cat '" + hd + "' '" + uhd + "' '" + dense + "' '" + cheap + "' > /dev/null");

  std::vector<double> sheets;
  int frames = 0;
  double cpu = processCpuMs();
  for (int i = 0; i < kSheetRepeats; ++i) sheets.push_back(sheetOnce(dense, &frames));
  const double sheetCpu = (processCpuMs() - cpu) / kSheetRepeats;
  const double sheet = median(sheets);
  std::vector<double> single, dual;
  double singleCpu = 0;
  double dualCpu = 0;
  for (int i = 0; i < kSheetRepeats; ++i) {
    cpu = processCpuMs();
    single.push_back(limitLoop(dense, targets, 1));
    singleCpu += (processCpuMs() - cpu) / kSheetRepeats;
    cpu = processCpuMs();
    dual.push_back(limitLoop(dense, targets, 2));
    dualCpu += (processCpuMs() - cpu) / kSheetRepeats;
  }
  const double limit1 = median(single);
  const double limit2 = median(dual);
  const double limit = std::min(limit1, limit2);
  const double thumbnailer = commandRuns("ffmpegthumbnailer", dense, targets, folder);
  const double ffmpeg = commandRuns("ffmpeg", dense, targets, folder);

  std::printf("Sheet of %d at %dx%d (median of %d runs)\n", kCount, kWidth, kHeight, kSheetRepeats);
  std::printf("  ThumbnailRetriever            %8.1f ms  (%d frames; CPU %.1f ms)\n", sheet, frames,
              sheetCpu);
  std::printf("  25 x ffmpegthumbnailer        %8.1f ms  ratio %5.1fx (want >= 3)\n", thumbnailer,
              thumbnailer / sheet);
  std::printf("  25 x ffmpeg, key frames only  %8.1f ms  ratio %5.1fx (want >= 3)\n", ffmpeg,
              ffmpeg / sheet);
  std::printf("  limit loop, 1 thread          %8.1f ms  (CPU %.1f ms)\n", limit1, singleCpu);
  std::printf("  limit loop, 2 threads         %8.1f ms  (CPU %.1f ms)\n", limit2, dualCpu);
  std::printf(
      "  sheet / better limit          %8.2fx (want <= 1.2); CPU, sheet / 1-thread limit %.2fx\n",
      sheet / limit, sheetCpu / singleCpu);
  std::printf("  load average: %s\n\n", loadAverage().c_str());

  const struct {
    const char* name;
    std::string path;
  } hoverFiles[] = {{"1080p", hd}, {"4K", uhd}, {"dense 1080p", dense}, {"cheap 1080p", cheap}};
  for (const auto& file : hoverFiles) {
    const double decode = keyFrameDecodeMedianMs(file.path);
    std::printf(
        "Hover, %d random requests on the %s file (576x324 output); one key-frame "
        "decode (median of 15) %.1f ms\n",
        kHoverRequests, file.name, decode);
    const struct {
      const char* name;
      bool keepPictures;
    } setups[] = {{"as shipped (key frames seen kept)", true},
                  {"nothing kept (every request decodes)", false}};
    for (const auto& setup : setups) {
      const HoverFigures figures = hover(file.path, kWidth * 2, kHeight * 2, setup.keepPictures);
      std::printf(
          "  %s: p50 %.1f ms, p95 %.1f ms; p95 / decode %.2fx (want <= 1.5); %.0f%% of the "
          "requests on a key frame asked for before\n",
          setup.name, figures.hover.p50, figures.hover.p95, figures.hover.p95 / decode,
          100 * figures.repeatShare);
      std::printf(
          "    decoding alone the same requests' key frames, alternating with them: p50 %.1f "
          "ms, p95 %.1f ms; hover / decode alone: p50 %.2fx, p95 %.2fx\n",
          figures.decode.p50, figures.decode.p95, figures.hover.p50 / figures.decode.p50,
          figures.hover.p95 / figures.decode.p95);
    }
    const Percentiles bare = bareRequestMs(file.path, kWidth * 2, kHeight * 2);
    std::printf(
        "  the work of a request in a bare loop (seek, read, decode, scale): p50 %.1f ms, "
        "p95 %.1f ms\n",
        bare.p50, bare.p95);
  }
  std::printf("  load average: %s\n", loadAverage().c_str());
  return 0;
}
