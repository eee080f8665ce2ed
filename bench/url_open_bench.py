#!/usr/bin/env python3
"""A web page's video through yt-dlp: launch with the page's address to its
first frame on screen, against mpv (which runs yt-dlp too, in its ytdl hook).

A web server on 127.0.0.1 (python3 -m http.server, its own process) serves a
page whose only media is a <video> element pointing at a 640x360 H.264 clip
whose every frame is one colour (magenta); yt-dlp's generic extractor finds
it. Both sides are whole processes given the page's address, timed from their
exec to the first frame of the clip on screen, run alternately so load on the
machine hits both alike:
  ours:  solvimedia URL   (asks the server what the address is, runs the
         "ytdl" wrapper for the media address, plays it; the title follows)
  mpv:   mpv --no-config --vo=gpu --gpu-sw=yes URL
         (ffmpeg refuses the page, the ytdl hook runs yt-dlp -J, plays)
and, the same address given to a player already running (idle, no media):
  ours:  `solvimedia URL` again, which hands the address to the running
         player over the session bus (a second process starts first)
  ours:  MPRIS OpenUri on the session bus (one dbus-send): the address goes
         the way the URL panel's OK sends it, with no second launch
  mpv:   "loadfile URL" on the running mpv's IPC socket (--idle)
"On screen" is read back from the X server as bench/handover_bench.py does:
a square in the middle of each player's window (found by a warm-up run of
each) is polled until most of it is magenta.
The yt-dlp share is `yt-dlp -g -- URL` alone, timed from exec to exit: the
price of one lookup, which both players pay once before they can open the
clip.

Run it under tools/with-test-services (it needs $DISPLAY and a session bus):
  tools/with-test-services bench/url_open_bench.py BUILD_DIR [RUNS]
Prints the median and spread of each side, their ratios, and the yt-dlp share.
"""
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import bench_media
from handover_bench import Screen, magenta, stop_player

PAGE = """<!DOCTYPE html>
<html><head><title>Magenta &amp; nothing else</title></head>
<body><h1>A clip</h1><video src="clip.mp4" controls></video></body></html>
"""


def make_site(folder):
    """The page and its clip (moov first, so it streams without byte ranges)."""
    site = os.path.join(folder, "site")
    os.makedirs(site)
    subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                    "color=c=magenta:size=640x360:rate=25", "-f", "lavfi", "-i",
                    "sine=frequency=440", "-t", "10", "-c:v", "libx264", "-preset", "veryfast",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart",
                    os.path.join(site, "clip.mp4")], check=True)
    with open(os.path.join(site, "page.html"), "w", encoding="utf-8") as page:
        page.write(PAGE)
    return site


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(site):
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                               "--directory", site, str(port)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.perf_counter() + 10
    while time.perf_counter() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return server, f"http://127.0.0.1:{port}/page.html"
        except OSError:
            time.sleep(0.05)
    server.kill()
    sys.exit("the web server did not start")


def ours_command(solvimedia, url):
    return [solvimedia, "-LogMode", "NO", "-AutoResume", "NO", url]


def mpv_command(url):
    return ["mpv", "--no-config", "--vo=gpu", "--gpu-sw=yes", "--really-quiet", url]


def end(process, solvimedia, env):
    if process.args[0] == solvimedia:
        stop_player(solvimedia, env, process)
    else:
        quit_gently(process)


def first_frame(command, solvimedia, env, screen):
    """Seconds from the exec of `command` to magenta in its window, or None."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env)
    shown = screen.wait_for(magenta)
    end(process, solvimedia, env)
    return None if shown is None else shown - start


def quit_gently(process):
    process.terminate()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_for_bus_name(env, timeout=30.0):
    """Waits until a Solvimedia owns its name on the session bus."""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        names = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.ListNames"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        if b'"com.solvimedia.Solvimedia"' in names:
            return True
        time.sleep(0.05)
    return False


def second_launch(solvimedia, url):
    """The address handed over by a second `solvimedia URL`."""
    return [solvimedia, "-LogMode", "NO", url]


def open_uri(url):
    """The address sent as MPRIS OpenUri, as a desktop would (no second launch)."""
    return ["dbus-send", "--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.solvimedia",
            "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player.OpenUri", f"string:{url}"]


def first_frame_running_ours(solvimedia, hand_over, env, screen, locate=False):
    """A running, idle player is given the address by the `hand_over` command.
    With `locate`, finds where its window shows the clip instead (a warm-up)."""
    player = subprocess.Popen([solvimedia, "-LogMode", "NO", "-AutoResume", "NO"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    if not wait_for_bus_name(env):
        quit_gently(player)
        sys.exit("the idle player never took its name on the session bus")
    time.sleep(1.0)  # let it settle: the timing starts with an idle player
    start = time.perf_counter()
    subprocess.Popen(hand_over, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    shown = screen.locate(magenta, timeout=60) if locate else screen.wait_for(magenta)
    quit_gently(player)
    if locate:
        return shown
    return None if shown is None else shown - start


def first_frame_running_mpv(url, env, screen, folder):
    """A running, idle mpv is asked to load the address on its IPC socket."""
    sock_path = os.path.join(folder, "mpv.sock")
    if os.path.exists(sock_path):
        os.unlink(sock_path)
    player = subprocess.Popen(["mpv", "--no-config", "--vo=gpu", "--gpu-sw=yes", "--really-quiet",
                               "--idle=yes", f"--input-ipc-server={sock_path}"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    deadline = time.perf_counter() + 30
    client = socket.socket(socket.AF_UNIX)
    while True:
        try:
            client.connect(sock_path)
            break
        except OSError:
            if time.perf_counter() > deadline:
                quit_gently(player)
                sys.exit("mpv never opened its IPC socket")
            time.sleep(0.02)
    time.sleep(1.0)  # let it settle: the timing starts with an idle player
    start = time.perf_counter()
    client.sendall(json.dumps({"command": ["loadfile", url]}).encode() + b"\n")
    shown = screen.wait_for(magenta)
    client.close()
    quit_gently(player)
    return None if shown is None else shown - start


def located(command, solvimedia, env):
    """A screen reader whose square is in the middle of the window `command`
    shows the clip in (a warm-up run, which also fills the caches)."""
    screen = Screen()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env)
    found = screen.locate(magenta, timeout=60)
    end(process, solvimedia, env)
    if not found:
        sys.exit(f"{command[0]} never showed the page's clip")
    return screen


def lookup_time(url, env):
    start = time.perf_counter()
    done = subprocess.run(["yt-dlp", "-g", "--", url], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, env=env, check=False)
    elapsed = time.perf_counter() - start
    if done.returncode != 0 or b"clip.mp4" not in done.stdout:
        sys.exit("yt-dlp did not find the page's clip")
    return elapsed


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("no $DISPLAY or session bus: run it under tools/with-test-services")
    for tool in ("mpv", "yt-dlp", "ffmpeg"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed (apt-get install {tool})")
    solvimedia = os.path.join(sys.argv[1], "src", "app", "solvimedia")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        server, url = start_server(make_site(folder))
        try:
            ours_cmd, mpv_cmd = ours_command(solvimedia, url), mpv_command(url)
            ours_screen = located(ours_cmd, solvimedia, env)
            mpv_screen = located(mpv_cmd, solvimedia, env)
            # An idle player places its window where no launch placed it.
            uri_screen = Screen()
            if not first_frame_running_ours(solvimedia, open_uri(url), env, uri_screen,
                                            locate=True):
                sys.exit("OpenUri never showed the page's clip")
            ours, theirs, lookups, ours_running, mpv_running = [], [], [], [], []
            ours_open_uri = []
            for _ in range(runs):
                ours.append(first_frame(ours_cmd, solvimedia, env, ours_screen))
                theirs.append(first_frame(mpv_cmd, solvimedia, env, mpv_screen))
                lookups.append(lookup_time(url, env))
                ours_running.append(first_frame_running_ours(
                    solvimedia, second_launch(solvimedia, url), env, ours_screen))
                mpv_running.append(first_frame_running_mpv(url, env, mpv_screen, folder))
                ours_open_uri.append(first_frame_running_ours(
                    solvimedia, open_uri(url), env, uri_screen))
        finally:
            server.terminate()
            server.wait()
    sides = {"solvimedia URL": ours, "mpv URL": theirs, "the hand-over": ours_running,
             "mpv's loadfile": mpv_running, "OpenUri": ours_open_uri}
    for name, values in sides.items():
        if None in values:
            sys.exit(f"a run of {name} never showed the clip")

    def line(name, values):
        ms = [v * 1000 for v in values]
        print(f"  {name:22s} median {statistics.median(ms):7.1f} ms   "
              f"min {min(ms):7.1f} ms   max {max(ms):7.1f} ms")
        return statistics.median(values)

    print(f"exec with a page's address to the first frame of its video, {runs} runs each:")
    o = line("solvimedia URL", ours)
    m = line("mpv --no-config URL", theirs)
    y = line("yt-dlp -g URL alone", lookups)
    print(f"  ratio                  {o / m:.2f}x (target: at most 1.10x)")
    print(f"  yt-dlp share           {y / o:.0%} of solvimedia's, {y / m:.0%} of mpv's")
    print("the address given to a running, idle player, to the first frame:")
    o_run = line("solvimedia (hand-over)", ours_running)
    o_uri = line("solvimedia (OpenUri)", ours_open_uri)
    m_run = line("mpv (IPC loadfile)", mpv_running)
    print(f"  ratio, hand-over       {o_run / m_run:.2f}x (target: at most 1.10x)")
    print(f"  ratio, OpenUri         {o_uri / m_run:.2f}x (target: at most 1.10x)")
    print(f"  yt-dlp share           {y / o_run:.0%} of the hand-over's, {y / o_uri:.0%} of "
          f"OpenUri's, {y / m_run:.0%} of mpv's")


if __name__ == "__main__":
    main()
