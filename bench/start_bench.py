#!/usr/bin/env python3
"""Exec to the first frame on screen: our player against mpv and the GUI
players a Debian user would pick instead, cold.

Every side is started fresh with the same file, a typical download: ten
seconds of 1080p H.264 at 6 Mbit/s with AAC sound in an MP4 whose index
comes first. Its every frame is magenta (with film grain, so the decoder
works as on real footage). Each side is timed from its exec to the first
frame of that file on screen, read back from the X server the same way for
all: a grid of points over the whole screen is polled until a large area is
magenta, wherever the player put its window.
  ours, in memory:  solvimedia FILE   (this machine's default where OpenGL is
                                       software: the video is drawn in memory)
  ours, OpenGL:     solvimedia -SoftwareVideoOutput 2 FILE
  mpv, gpu:         mpv --no-config --vo=gpu --gpu-sw=yes FILE
  mpv, x11:         mpv --no-config --vo=x11 FILE
  VLC, Celluloid, Haruna, SMPlayer: PLAYER FILE, with their own defaults
The GUI players are installed from Debian when missing (as root). VLC will
not start as root: there it is given a tiny preloaded library that answers
its user-id checks with an ordinary user's.
The sides alternate, so load on the machine hits all alike; each side runs
once before the timed rounds to warm the caches. Every side gets the same
private home, session bus and sound server, and the system's data folders.

Run it under tools/with-test-services (it needs $DISPLAY and a session bus):
  tools/with-test-services bench/start_bench.py BUILD_DIR [RUNS]
Prints the median and the spread of each side, and each of ours against
mpv's GPU output (the target is at most 1.10x) and the fastest GUI player.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import bench_media
from handover_bench import Screen, magenta, stop_player

PEERS = {"vlc": "vlc", "celluloid": "celluloid", "haruna": "haruna", "smplayer": "smplayer"}


def make_download(folder):
    path = os.path.join(folder, "download-1080p.mp4")
    subprocess.run(
        ["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
         "color=c=magenta:size=1920x1080:rate=25,noise=alls=8:allf=t", "-f", "lavfi", "-i",
         "sine=frequency=440", "-t", "10", "-c:v", "libx264", "-preset", "veryfast",
         "-profile:v", "high", "-b:v", "6M", "-maxrate", "8M", "-bufsize", "12M",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", path],
        check=True)
    return path


# Rows of the screen read back: seven lines across every monitor, one every
# eighth of the height. Reading whole screens would cost the X server, and
# with it the players, a core on this two-core machine.
def magenta_points(screen):
    """How many points, every 16 pixels along the sampled rows, are magenta."""
    hits = 0
    for eighth in range(1, 8):
        width, _, _, data = screen.grab((0, screen.height * eighth // 8, screen.width, 1))
        for x in range(0, width, 16):
            at = 4 * x
            hits += magenta(data[at + 2], data[at + 1], data[at])
    return hits


# A frame is on screen once about 480 pixels of two rows of it are.
SHOWN_POINTS = 60


def wait_for_picture(screen, timeout=30.0):
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        if magenta_points(screen) >= SHOWN_POINTS:
            return time.perf_counter()
        time.sleep(0.002)
    return None


def install_peers():
    missing = [package for package, command in PEERS.items() if not shutil.which(command)]
    if not missing:
        return
    if os.geteuid() != 0:
        sys.exit(f"missing players: {' '.join(missing)} (apt-get install {' '.join(missing)})")
    print(f"installing {' '.join(missing)} from Debian...", flush=True)
    apt = ["apt-get", "-o", "DPkg::Lock::Timeout=600"]
    quiet = dict(stdout=subprocess.DEVNULL, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    # A fresh machine's package lists may be empty or out of date.
    subprocess.run(apt + ["update", "-qq"], check=True, **quiet)
    subprocess.run(apt + ["install", "-y", "-q", "--no-install-recommends"] + missing, check=True,
                   **quiet)


def vlc_as_root_shim(folder):
    """A library that tells VLC it does not run as root (None when it
    does not)."""
    if os.geteuid() != 0:
        return None
    source = os.path.join(folder, "not_root.c")
    with open(source, "w") as out:
        out.write("#include <unistd.h>\n"
                  "uid_t geteuid(void) { return 1000; }\n"
                  "uid_t getuid(void) { return 1000; }\n")
    library = os.path.join(folder, "not_root.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


def stop_group(process):
    """Ends a player and whatever it started (its process group)."""
    for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, sig)
            process.wait(timeout=wait)
            return
        except ProcessLookupError:
            process.wait()
            return
        except subprocess.TimeoutExpired:
            continue


def timed_start(command, env, screen, stop):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env, start_new_session=True)
    shown = wait_for_picture(screen)
    stop(process)
    # The next side starts on a clear screen.
    deadline = time.perf_counter() + 10
    while magenta_points(screen) > 0 and time.perf_counter() < deadline:
        time.sleep(0.05)
    return None if shown is None else shown - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("no $DISPLAY or session bus: run it under tools/with-test-services")
    if not shutil.which("mpv"):
        sys.exit("mpv is not installed (apt-get install mpv)")
    install_peers()
    solvimedia = os.path.join(sys.argv[1], "src", "app", "solvimedia")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    screen = Screen()
    screen.width, screen.height = screen.root_size()
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        # The players read their own data (settings schemas, QML, icons).
        env["XDG_DATA_DIRS"] = ":".join(
            filter(None, [env.get("XDG_DATA_DIRS"), "/usr/local/share", "/usr/share"]))
        clip = make_download(folder)
        shim = vlc_as_root_shim(folder)
        vlc_env = dict(env, LD_PRELOAD=shim) if shim else env
        ours = [solvimedia, "-LogMode", "NO", "-AutoResume", "NO"]
        mpv = ["mpv", "--no-config", "--really-quiet"]

        def stop_ours(process):
            stop_player(solvimedia, env, process)

        sides = {
            "ours memory": (ours + [clip], env, stop_ours),
            "ours OpenGL": (ours + ["-SoftwareVideoOutput", "2", clip], env, stop_ours),
            "mpv gpu-sw": (mpv + ["--vo=gpu", "--gpu-sw=yes", clip], env, stop_group),
            "mpv x11": (mpv + ["--vo=x11", clip], env, stop_group),
            "VLC": (["vlc", "--no-qt-privacy-ask", clip], vlc_env, stop_group),
            "Celluloid": (["celluloid", clip], env, stop_group),
            "Haruna": (["haruna", clip], env, stop_group),
            "SMPlayer": (["smplayer", clip], env, stop_group),
        }
        times = {name: [] for name in sides}
        for round_ in range(runs + 1):
            for name, (command, side_env, stop) in sides.items():
                shown = timed_start(command, side_env, screen, stop)
                if shown is None:
                    sys.exit(f"{name} never showed the clip")
                if round_ > 0:  # the first round warms the caches
                    times[name].append(shown)

    print(f"exec to the first frame of a 1080p H.264 download on screen, cold, {runs} runs each:")
    for name, values in times.items():
        ms = [v * 1000 for v in values]
        print(f"  {name:12s} median {statistics.median(ms):7.1f} ms   "
              f"min {min(ms):7.1f} ms   max {max(ms):7.1f} ms")
    median = {name: statistics.median(values) for name, values in times.items()}
    fastest_gui = min(("VLC", "Celluloid", "Haruna", "SMPlayer"), key=median.get)
    for name in ("ours memory", "ours OpenGL"):
        print(f"  {name} / mpv gpu-sw: {median[name] / median['mpv gpu-sw']:.2f}x"
              f" (target: at most 1.10x);  / {fastest_gui}, the fastest GUI player:"
              f" {median[name] / median[fastest_gui]:.2f}x (target: below 1)")


if __name__ == "__main__":
    main()
