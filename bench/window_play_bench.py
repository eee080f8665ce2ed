#!/usr/bin/env python3
"""Playing 20 s of 1080p in a window: CPU time and peak memory against mpv.

Both sides are whole processes playing the same 20-second 1080p H.264 file to
its end, in a 1920x1080 window on the same X server (Xvfb with Mesa's
software OpenGL, llvmpipe), run alternately so load on the machine hits both
alike:
  ours:  solvimedia FILE              (the player window, GL video view; it
                                      stays open after the end, and is asked
                                      to quit when it reports the end)
  mpv:   mpv --no-config --vo=gpu --gpu-sw=yes --geometry=1920x1080
         --no-border FILE             (llvmpipe needs --gpu-sw)
Sound goes to the private PulseAudio server's null sink for both.

Run it under tools/with-test-services (it needs $DISPLAY):
  tools/with-test-services bench/window_play_bench.py BUILD_DIR [RUNS]
Prints the median user+system CPU seconds and peak resident memory of each
side, and their ratios.
"""
import os
import shutil
import statistics
import sys
import tempfile

import bench_media



def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY"):
        sys.exit("no $DISPLAY: run it under tools/with-test-services")
    solvimedia = os.path.join(sys.argv[1], "src", "app", "solvimedia")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    if not shutil.which("mpv"):
        sys.exit("mpv is not installed (apt-get install mpv)")
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        media = bench_media.make_1080p(folder, "bench_1080p_20s.mp4", 50)
        ours_cmd = [solvimedia, "--events", "-LogMode", "NO", "-AutoResume", "NO", media]
        mpv_cmd = ["mpv", "--no-config", "--vo=gpu", "--gpu-sw=yes", "--geometry=1920x1080",
                   "--no-border", "--really-quiet", media]
        ours, theirs = [], []
        for _ in range(runs):
            ours.append(bench_media.measured_playback(ours_cmd, env))
            theirs.append(bench_media.measured_playback(mpv_cmd, env))

    def summary(name, runs_):
        cpu = statistics.median(r[0] for r in runs_)
        rss = statistics.median(r[1] for r in runs_)
        wall = statistics.median(r[2] for r in runs_)
        print(f"  {name:12s} CPU {cpu:7.2f} s   peak memory {rss:7.1f} MiB   wall {wall:6.1f} s")
        return cpu, rss

    print(f"20 s of 1080p H.264 in a 1920x1080 window on Xvfb (llvmpipe), median of {runs}:")
    o_cpu, o_rss = summary("solvimedia", ours)
    m_cpu, m_rss = summary("mpv", theirs)
    print(f"  ratio        CPU {o_cpu / m_cpu:.2f}x   peak memory {o_rss / m_rss:.2f}x"
          "   (CPU target: at most 1.10x)")


if __name__ == "__main__":
    main()
