"""Media the benchmark scripts generate with the ffmpeg command line."""
import os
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
