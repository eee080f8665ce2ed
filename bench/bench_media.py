"""Media the benchmark scripts generate with the ffmpeg command line."""
import os
import signal
import sys
import threading
import time
import subprocess


def make_1080p(folder, name, gop):
    """20 seconds of 1080p H.264 at 25 fps with AAC sound, a key frame every
    `gop` frames, written as `name` in `folder`; returns its path."""
    path = os.path.join(folder, name)
    subprocess.run(
        ["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
         "testsrc2=size=1920x1080:rate=25", "-f", "lavfi", "-i", "sine=frequency=440",
         "-t", "20", "-c:v", "libx264", "-preset", "veryfast", "-g", str(gop),
         "-pix_fmt", "yuv420p", "-c:a", "aac", path],
        check=True)
    return path


def private_env(folder):
    """The environment with home and XDG folders inside `folder`: runs of
    either player read no user settings and leave nothing behind."""
    return dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder + "/config",
                XDG_STATE_HOME=folder + "/state", XDG_DATA_HOME=folder + "/data")


def resident_mib(pid):
    """The resident memory of process `pid` now, in MiB (None once it is gone)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def measured_playback(command, env, sample_at=10.0):
    """CPU seconds (user + system), peak RSS in MiB, wall seconds and RSS in
    MiB `sample_at` seconds after the exec, of one run of a player that exits
    at the end of its media by itself (mpv), or of Solvimedia, which stays
    open after the end: it is run with --events and asked to quit (SIGTERM,
    its orderly quit) once it reports the playback finalized."""
    ours = "--events" in command
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE if ours else subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env, text=True)
    sampled = []
    sampler = threading.Timer(sample_at, lambda: sampled.append(resident_mib(process.pid)))
    sampler.start()
    if ours:
        for line in process.stdout:
            if line.startswith("kZIDPlayFinalizedNotification"):
                process.send_signal(signal.SIGTERM)
                break
        process.stdout.close()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    sampler.cancel()
    process.returncode = status  # reaped above
    if status != 0:
        print(f"warning: {command[0]} exited with status {status}", file=sys.stderr)
    at_sample = sampled[0] if sampled and sampled[0] is not None else float("nan")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, wall, at_sample
