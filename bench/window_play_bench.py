#!/usr/bin/env python3
"""Playing 20 s of 1080p in a window: CPU time and memory against mpv.

Every side is a whole process playing the same 20-second 1080p H.264 file to
its end, in a 1920x1080 window on the same X server (Xvfb with Mesa's
software OpenGL, llvmpipe), run alternately so load on the machine hits all
alike:
  ours, in memory:  solvimedia FILE   (this machine's default: its OpenGL is
                                       software, so the video is drawn in
                                       memory; the window stays open after
                                       the end and is asked to quit when it
                                       reports the end)
  ours, OpenGL:     solvimedia -SoftwareVideoOutput 2 FILE
  mpv, gpu:         mpv --no-config --vo=gpu --gpu-sw=yes ... (llvmpipe needs
                    --gpu-sw)
  mpv, x11:         mpv --no-config --vo=x11 ...  (mpv's own drawing in memory)
Sound goes to the private PulseAudio server's null sink for all.

Run it under tools/with-test-services (it needs $DISPLAY):
  tools/with-test-services bench/window_play_bench.py BUILD_DIR [RUNS]
Prints the median user+system CPU seconds, peak resident memory and
resident memory 10 s after the exec of each side, and the ratios of each of ours to the mpv output that draws the same
way.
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
        ours = [solvimedia, "--events", "-LogMode", "NO", "-AutoResume", "NO"]
        mpv = ["mpv", "--no-config", "--geometry=1920x1080", "--no-border", "--really-quiet"]
        sides = {
            "ours memory": ours + [media],
            "ours OpenGL": ours + ["-SoftwareVideoOutput", "2", media],
            "mpv gpu-sw": mpv + ["--vo=gpu", "--gpu-sw=yes", media],
            "mpv x11": mpv + ["--vo=x11", media],
        }
        results = {name: [] for name in sides}
        for _ in range(runs):
            for name, cmd in sides.items():
                results[name].append(bench_media.measured_playback(cmd, env))

    print(f"20 s of 1080p H.264 in a 1920x1080 window on Xvfb (llvmpipe), median of {runs}:")
    medians = {}
    for name, runs_ in results.items():
        cpu = statistics.median(r[0] for r in runs_)
        rss = statistics.median(r[1] for r in runs_)
        wall = statistics.median(r[2] for r in runs_)
        at10 = statistics.median(r[3] for r in runs_)
        medians[name] = (cpu, rss, at10)
        print(f"  {name:12s} CPU {cpu:7.2f} s   peak memory {rss:7.1f} MiB"
              f"   memory at 10 s {at10:7.1f} MiB   wall {wall:6.1f} s")
    for ours_name, theirs_name in (("ours memory", "mpv x11"), ("ours OpenGL", "mpv gpu-sw")):
        (o_cpu, o_rss, o_10), (m_cpu, m_rss, m_10) = medians[ours_name], medians[theirs_name]
        print(f"  {ours_name} / {theirs_name}: CPU {o_cpu / m_cpu:.2f}x"
              f"   peak memory {o_rss / m_rss:.2f}x   memory at 10 s {o_10 / m_10:.2f}x"
              "   (target: at most 1.10x)")


if __name__ == "__main__":
    main()
