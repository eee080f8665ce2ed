#!/usr/bin/env python3
"""Exec to the first frame on screen: our player against mpv, cold.

Every side is started fresh with the same 640x360 H.264 clip whose every
frame is one colour (magenta), and timed from its exec to the first frame
of that clip on screen, read back from the X server (a square of pixels in
the middle of the primary monitor, where every side puts its window):
  ours, in memory:  solvimedia FILE   (this machine's default: its OpenGL is
                                       software, so the video is drawn in
                                       memory)
  ours, OpenGL:     solvimedia -SoftwareVideoOutput 2 FILE
  mpv, gpu:         mpv --no-config --vo=gpu --gpu-sw=yes FILE
  mpv, x11:         mpv --no-config --vo=x11 FILE
The sides alternate, so load on the machine hits all alike; each side runs
once before the timed rounds to warm the caches.

Run it under tools/with-test-services (it needs $DISPLAY and a session bus):
  tools/with-test-services bench/start_bench.py BUILD_DIR [RUNS]
Prints the median and the spread of each side, and each of ours against
mpv's GPU output (the target is at most 1.10x).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import bench_media
from handover_bench import Screen, magenta, make_clip, stop_player


def timed_start(command, env, screen, stop):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env)
    shown = screen.wait_for(magenta)
    stop(process)
    # The next side starts on a clear screen.
    deadline = time.perf_counter() + 10
    while screen.fraction(magenta) > 0.1 and time.perf_counter() < deadline:
        time.sleep(0.05)
    return None if shown is None else shown - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("no $DISPLAY or session bus: run it under tools/with-test-services")
    if not shutil.which("mpv"):
        sys.exit("mpv is not installed (apt-get install mpv)")
    solvimedia = os.path.join(sys.argv[1], "src", "app", "solvimedia")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    screen = Screen()
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        clip = make_clip(folder, "magenta.mp4", "magenta", 10)
        ours = [solvimedia, "-LogMode", "NO", "-AutoResume", "NO"]
        mpv = ["mpv", "--no-config", "--really-quiet", "--geometry=640x360+640+360"]

        def stop_ours(process):
            stop_player(solvimedia, env, process)

        def stop_mpv(process):
            process.terminate()
            process.wait()

        sides = {
            "ours memory": (ours + [clip], stop_ours),
            "ours OpenGL": (ours + ["-SoftwareVideoOutput", "2", clip], stop_ours),
            "mpv gpu-sw": (mpv + ["--vo=gpu", "--gpu-sw=yes", clip], stop_mpv),
            "mpv x11": (mpv + ["--vo=x11", clip], stop_mpv),
        }
        times = {name: [] for name in sides}
        for round_ in range(runs + 1):
            for name, (command, stop) in sides.items():
                shown = timed_start(command, env, screen, stop)
                if shown is None:
                    sys.exit(f"{name} never showed the clip")
                if round_ > 0:  # the first round warms the caches
                    times[name].append(shown)

    print(f"exec to the clip's first frame on screen, cold, {runs} runs each:")
    for name, values in times.items():
        ms = [v * 1000 for v in values]
        print(f"  {name:12s} median {statistics.median(ms):7.1f} ms   "
              f"min {min(ms):7.1f} ms   max {max(ms):7.1f} ms")
    reference = statistics.median(times["mpv gpu-sw"])
    for name in ("ours memory", "ours OpenGL"):
        print(f"  {name} / mpv gpu-sw: {statistics.median(times[name]) / reference:.2f}x"
              "   (target: at most 1.10x)")


if __name__ == "__main__":
    main()
