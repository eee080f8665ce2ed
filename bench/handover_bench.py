#!/usr/bin/env python3
"""A file handed to the running player by a second launch, against a cold start.

Both sides open the same 640x360 H.264 clip, whose every frame is one colour
(magenta), and are timed from the exec of `solvimedia FILE` to the first frame
of that clip on screen:
  cold:      no player runs; `solvimedia FILE` starts one (bus name, window,
             engine, first frame).
  hand-over: a player already plays another clip (green) in its window;
             `solvimedia FILE` hands FILE over the session bus and exits, and
             the running player opens it in its window.
"On screen" is read back from the X server: a square of the screen's pixels
in the middle of the window (found once, by a warm-up run) is polled with
XGetImage until most of them are magenta. The runs alternate, so load on the
machine hits both alike.

Run it under tools/with-test-services (it needs $DISPLAY and a session bus):
  tools/with-test-services bench/handover_bench.py BUILD_DIR [RUNS]
Prints the median and the spread of each side, and how long the second
launch itself ran (exec to its exit, once the running player took the file).
"""
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import bench_media

# --- reading the screen back (libX11 through ctypes) ---


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Polls a square of the screen for a colour."""
    ZPIXMAP = 2
    ALL_PLANES = 0xFFFFFFFF

    def __init__(self, centre_x=960, centre_y=540, half=40):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                       ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
        self.x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the X display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.rect = (centre_x - half, centre_y - half, 2 * half, 2 * half)

    def root_size(self):
        """The whole X screen's width and height (every monitor)."""
        number = self.x11.XDefaultScreen(self.display)
        return (self.x11.XDisplayWidth(self.display, number),
                self.x11.XDisplayHeight(self.display, number))

    def grab(self, rect):
        """Width, height, bytes per line and the pixels of a rectangle."""
        x, y, w, h = rect
        image = self.x11.XGetImage(self.display, self.root, x, y, w, h, self.ALL_PLANES,
                                   self.ZPIXMAP)
        if not image:
            return 0, 0, 0, b""
        im = image.contents
        width, height, stride = im.width, im.height, im.bytes_per_line
        data = ctypes.string_at(im.data, stride * height)
        self.x11.XDestroyImage(image)
        return width, height, stride, data

    def locate(self, wanted, timeout=30.0):
        """Waits until the colour shows on the primary monitor and centres the
        polled square on it; whether it showed."""
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            width, height, stride, data = self.grab((0, 0, 1920, 1080))
            xs, ys = [], []
            for row in range(0, height, 8):
                for col in range(0, width, 8):
                    at = row * stride + 4 * col
                    if wanted(data[at + 2], data[at + 1], data[at]):
                        xs.append(col)
                        ys.append(row)
            if len(xs) > 100:
                half = self.rect[2] // 2
                x, y = (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
                self.rect = (max(x - half, 0), max(y - half, 0), 2 * half, 2 * half)
                return True
        return False

    def fraction(self, wanted):
        """The share of the square's pixels for which wanted(r, g, b) holds."""
        width, height, stride, data = self.grab(self.rect)
        if not data:
            return 0.0
        # 32 bits a pixel, blue first (what Xvfb's 24-bit screen gives).
        hits = total = 0
        for row in range(0, height, 4):
            line = row * stride
            for col in range(0, width, 4):
                at = line + 4 * col
                hits += wanted(data[at + 2], data[at + 1], data[at])
                total += 1
        return hits / total

    def wait_for(self, wanted, timeout=30.0):
        """Polls until most of the square shows the colour; the time it did."""
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            if self.fraction(wanted) > 0.9:
                return time.perf_counter()
        return None


def magenta(r, g, b):
    return r > 200 and g < 60 and b > 200


def green(r, g, b):
    return r < 60 and g > 150 and b < 60


# --- the two sides ---


def make_clip(folder, name, colour, seconds):
    path = os.path.join(folder, name)
    subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                    f"color=c={colour}:size=640x360:rate=25", "-f", "lavfi", "-i",
                    "sine=frequency=440", "-t", str(seconds), "-c:v", "libx264", "-preset",
                    "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", path], check=True)
    return path


def stop_player(solvimedia, env, process):
    subprocess.run([solvimedia, "--script", "stop"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def cold(solvimedia, env, screen, clip):
    start = time.perf_counter()
    player = subprocess.Popen([solvimedia, "-LogMode", "NO", "-AutoResume", "NO", clip],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    shown = screen.wait_for(magenta)
    stop_player(solvimedia, env, player)
    return None if shown is None else shown - start


def handed_over(solvimedia, env, screen, running_clip, clip):
    player = subprocess.Popen([solvimedia, "-LogMode", "NO", "-AutoResume", "NO", running_clip],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    if screen.wait_for(green) is None:
        stop_player(solvimedia, env, player)
        sys.exit("the running player never showed its clip")
    start = time.perf_counter()
    second = subprocess.Popen([solvimedia, "-LogMode", "NO", clip], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=env)
    # The second launch exits once the running player took the file.
    ended = []
    waiter = threading.Thread(target=lambda: ended.append((second.communicate(timeout=30)[0],
                                                          time.perf_counter())))
    waiter.start()
    shown = screen.wait_for(magenta)
    waiter.join()
    stop_player(solvimedia, env, player)
    out, exited = ended[0]
    if second.returncode != 0 or b"Handed to the running" not in out:
        sys.exit("the second launch did not hand its file over")
    return None if shown is None else (shown - start, exited - start)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("no $DISPLAY or session bus: run it under tools/with-test-services")
    solvimedia = os.path.join(sys.argv[1], "src", "app", "solvimedia")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    screen = Screen()
    with tempfile.TemporaryDirectory() as folder:
        env = bench_media.private_env(folder)
        clip = make_clip(folder, "magenta.mp4", "magenta", 10)
        running_clip = make_clip(folder, "green.mp4", "0x00c000", 60)
        # Warm the caches, and find where the window shows the video.
        warm = subprocess.Popen([solvimedia, "-LogMode", "NO", clip], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=env)
        found = screen.locate(magenta)
        stop_player(solvimedia, env, warm)
        if not found:
            sys.exit("the clip never showed on the primary monitor")
        colds, handovers = [], []
        for _ in range(runs):
            colds.append(cold(solvimedia, env, screen, clip))
            handovers.append(handed_over(solvimedia, env, screen, running_clip, clip))
    if None in colds or None in handovers:
        sys.exit("a run never showed the clip")
    launches = [h[1] for h in handovers]
    handovers = [h[0] for h in handovers]

    def line(name, values):
        ms = [v * 1000 for v in values]
        print(f"  {name:10s} median {statistics.median(ms):7.1f} ms   "
              f"min {min(ms):7.1f} ms   max {max(ms):7.1f} ms")

    print(f"exec of `solvimedia FILE` to FILE's first frame on screen, {runs} runs each:")
    line("cold start", colds)
    line("hand-over", handovers)
    line("2nd launch", launches)  # exec to its exit, the file taken
    print(f"  hand-over / cold: {statistics.median(handovers) / statistics.median(colds):.2f}")


if __name__ == "__main__":
    main()
