#!/usr/bin/env python3
"""What the on-screen controller costs while it is shown: CPU time of playing
20 s of 1080p with the controller up against the same run with it hidden.

Both sides are the whole player playing the same 20-second 1080p H.264 file
to its end (then asked to quit) in its window on the same X server (Xvfb with Mesa's software
OpenGL), run alternately so load on the machine hits both alike:
  shown:   solvimedia -CtrlUIAutoHideTime 0 FILE     (no hide timer: the
           controller stays up, its time texts ticking every second)
  hidden:  solvimedia -CtrlUIAutoHideTime 0.2 FILE   (hidden within a second)
Sound goes to the private PulseAudio server's null sink.

Run it under tools/with-test-services (it needs $DISPLAY):
  tools/with-test-services bench/controller_cpu_bench.py BUILD_DIR [RUNS]
Prints the median user+system CPU seconds of each side and their ratio.
"""
import os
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
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        media = bench_media.make_1080p(folder, "bench_1080p_20s.mp4", 50)
        base = [solvimedia, "--events", "-LogMode", "NO", "-AutoResume", "NO"]
        shown, hidden = [], []
        for _ in range(runs):
            shown.append(bench_media.measured_playback(base + ["-CtrlUIAutoHideTime", "0", media], env))
            hidden.append(bench_media.measured_playback(base + ["-CtrlUIAutoHideTime", "0.2", media], env))

    def cpu(runs_):
        return statistics.median(r[0] for r in runs_)

    print(f"20 s of 1080p H.264 in the player window on Xvfb (llvmpipe), median of {runs}:")
    def each(runs_):
        return " ".join(f"{r[0]:.2f}" for r in runs_)

    print(f"  controller shown   CPU {cpu(shown):7.2f} s   (runs: {each(shown)})")
    print(f"  controller hidden  CPU {cpu(hidden):7.2f} s   (runs: {each(hidden)})")
    print(f"  ratio              {cpu(shown) / cpu(hidden):.3f}x   (target: at most 1.05x)")


if __name__ == "__main__":
    main()
