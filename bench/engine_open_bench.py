#!/usr/bin/env python3
"""Open to first playback restart: our engine session against bare mpv.

Both sides are whole processes on the same 1080p H.264 file, run alternately
so that load on the machine hits both alike:
  ours:  solvimedia --probe FILE   (opens the file the way the player does,
         no window, no sound, stops at the first playback restart)
  mpv:   mpv --no-config --vo=null --ao=null --frames=1 FILE

Usage: bench/engine_open_bench.py BUILD_DIR [RUNS]
Prints the median wall-clock time of each side and their ratio.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import bench_media



def timed(command, env):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, env=env)
    return time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    solvimedia = os.path.join(sys.argv[1], "src", "app", "solvimedia")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    if not shutil.which("mpv"):
        sys.exit("mpv is not installed (apt-get install mpv)")
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        media = bench_media.make_1080p(folder, "bench_1080p.mp4", 250)
        ours_cmd = [solvimedia, "-LogMode", "NO", "--probe", media]
        mpv_cmd = ["mpv", "--no-config", "--vo=null", "--ao=null", "--frames=1", media]
        timed(ours_cmd, env), timed(mpv_cmd, env)  # warm the caches
        ours, theirs = [], []
        for _ in range(runs):
            ours.append(timed(ours_cmd, env))
            theirs.append(timed(mpv_cmd, env))
    o, m = statistics.median(ours), statistics.median(theirs)
    print(f"open to first restart, median of {runs}:")
    print(f"  solvimedia --probe   {o * 1000:8.1f} ms")
    print(f"  mpv --frames=1       {m * 1000:8.1f} ms")
    print(f"  ratio                {o / m:8.2f}x (target at most 1.05x)")


if __name__ == "__main__":
    main()
