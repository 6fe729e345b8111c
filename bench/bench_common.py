"""Helpers shared by the benchmark scripts that start the program: failing a check, the
private environment each run gets, and the median and spread of a series."""
import os
import sys


def fail(what):
    sys.stderr.write("FAILED: check failed: %s\n" % what)
    sys.exit(1)


def environment(home):
    """The process environment for a run in the private HOME (folders made as needed)."""
    env = dict(os.environ)
    for name in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, name), mode=0o700, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/runtime", GDK_BACKEND="x11",
               NO_AT_BRIDGE="1", VASK_AUDIO_BACKEND="null", VASK_SOUND_LIBRARY_URL="http://127.0.0.1:1/")
    return env


def stats(values):
    """Median, smallest and largest."""
    v = sorted(values)
    n = len(v)
    median = v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2
    return median, v[0], v[-1]
