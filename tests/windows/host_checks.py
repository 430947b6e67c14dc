#!/usr/bin/env python3
"""Host checks of the 32-bit Windows module under wine, against the Linux bundle.

The Linux bundle's own host tests establish that its parameters, ids, flags,
defaults, state stream and bypass are right; here the Windows module is run
through the Windows build of caldrine-host and must answer the same, and its
renders must agree with the Linux bundle's within the stated tolerance (the
compilers' code generation and the math libraries differ: glibc's libm on
Linux, MinGW's and msvcrt's on Windows).

Usage: host_checks.py --linux-host BIN --linux-bundle DIR
                      --windows-host EXE --windows-bundle DIR --work DIR
                      [--objdump TOOL] [--report FILE]
Exit status 0 when every check passed; the last line is "N passed, N failed".
"""

import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 48000
BYPASS = 27                 # host index of the bypass switch
BYPASS_RAMP_FRAMES = 192    # 4 ms at 48 kHz
STATE_BYTES = 139           # 108-byte chunk + JUCE's 31-byte private-data trailer

# Render agreement between the two builds. Both use SSE2 arithmetic without
# contraction; what may differ is the math libraries' last bits in
# coefficient computation (sin, cos, exp, pow in double), spread through the
# recirculating late reverb. Measured so far: none, every case bit-identical.
# The bound leaves room for such last-bit differences and still catches x87
# arithmetic, a lost flush-to-zero or a wrong coefficient.
MAX_ABS_DIFF = 1e-5          # absolute, full scale 1.0
MIN_DIFF_TO_SIGNAL_DB = 100  # error energy at least this far below the signal's

# Windows system DLLs the module and the host may import; anything else (the
# MinGW runtimes, a zlib or libpng DLL) would have to be installed beside them.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll", "dxgi.dll",
    "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
    "opengl32.dll", "rpcrt4.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "uxtheme.dll", "version.dll", "winhttp.dll", "wininet.dll", "winmm.dll", "ws2_32.dll",
    "wsock32.dll", "d2d1.dll", "dwrite.dll", "d3d11.dll", "shcore.dll", "ntdll.dll",
}
MODULE_EXPORTS = ["ExitDll", "GetPluginFactory", "InitDll", "_GetPluginFactory@0"]


# --- WAV files (32-bit float or 16/24-bit PCM, as JUCE writes and reads) ------

def write_wav(path, channels, rate=RATE):
    frames = len(channels[0])
    n = len(channels)
    data = bytearray()
    for i in range(frames):
        for c in range(n):
            data += struct.pack("<f", channels[c][i])
    fmt = struct.pack("<HHIIHH", 3, n, rate, rate * n * 4, n * 4, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_wav(path):
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        chunk = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", chunk[:16])
            if fmt[0] == 0xFFFE and len(chunk) >= 26:  # extensible: the sub-format's tag
                fmt = (struct.unpack("<H", chunk[24:26])[0],) + fmt[1:]
        elif cid == b"data":
            data = chunk
        pos += 8 + size + (size & 1)
    tag, n, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        values = struct.unpack("<%df" % (len(data) // 4), data)
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(data) // 2), data)]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(data[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, len(data) - 2, 3)]
    else:
        raise ValueError("%s: unsupported WAV format %d/%d" % (path, tag, bits))
    return rate, [list(values[c::n]) for c in range(n)]


# --- test signals ----------------------------------------------------------------

def program_material(seconds=1.5, seed=20261226):
    """Clicks, a chord and a noise burst: transients, tones and broadband."""
    rng = random.Random(seed)
    frames = int(seconds * RATE)
    left, right = [0.0] * frames, [0.0] * frames
    for k, t in enumerate((0.0, 0.05, 0.11)):
        i = int(t * RATE)
        left[i] += 0.9
        right[i + 7 * k] -= 0.7
    for f in (220.0, 277.18, 329.63):
        for i in range(int(0.2 * RATE), int(0.7 * RATE)):
            env = min(1.0, (i - 0.2 * RATE) / 480.0) * math.exp(-(i - 0.2 * RATE) / (0.3 * RATE))
            s = 0.2 * env * math.sin(2 * math.pi * f * i / RATE)
            left[i] += s
            right[i] += s * 0.8
    for i in range(int(0.8 * RATE), int(0.83 * RATE)):
        env = math.exp(-(i - 0.8 * RATE) / 300.0)
        left[i] += 0.5 * env * rng.uniform(-1, 1)
        right[i] += 0.5 * env * rng.uniform(-1, 1)
    return [left, right]


# --- running the two hosts -----------------------------------------------------------

class Hosts:
    def __init__(self, args, module):
        self.args = args
        self.module = module

    @staticmethod
    def win_path(path):
        # Wine maps the Unix root to drive Z: in a new prefix.
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def run(self, which, *argv):
        if which == "linux":
            cmd = [self.args.linux_host] + list(argv) + ["--plugin", self.args.linux_bundle]
        else:
            conv = [self.win_path(a) if a.startswith("/") else a for a in argv]
            # JUCE's VST3 hosting on Windows opens the module file itself, not the
            # bundle folder around it.
            cmd = ["wine", self.args.windows_host] + conv + ["--plugin", self.win_path(self.module)]
        # Output goes through files, not pipes: wine's helper processes inherit
        # the handles and would hold a pipe open long after the program ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=600)
            out.seek(0)
            err.seek(0)
            # Wine passes the program's CRLF line ends through.
            return p.returncode, out.read().decode("utf-8", "replace").replace("\r\n", "\n"), \
                err.read().decode("utf-8", "replace").replace("\r\n", "\n")


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.notes = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print("[ PASS ] " + name + ((": " + detail) if detail else ""))
        else:
            self.failed += 1
            print("[ FAIL ] " + name + ((": " + detail) if detail else ""))

    def note(self, text):
        self.notes.append(text)
        print("         " + text)


def pe_table(objdump, path):
    out = subprocess.run([objdump, "-p", path], stdout=subprocess.PIPE, check=True).stdout.decode()
    imports = sorted({line.split("DLL Name:")[1].strip().lower() for line in out.splitlines() if "DLL Name:" in line})
    exports, in_names = [], False
    for line in out.splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_names = True
            continue
        if in_names:
            s = line.strip()
            if not s.startswith("["):
                break
            exports.append(s.split("]", 1)[1].strip())
    return out, imports, sorted(exports)


def compare_renders(a, b):
    """Largest absolute difference and difference-to-signal energy ratio in dB."""
    peak, err, sig = 0.0, 0.0, 0.0
    for ca, cb in zip(a, b):
        for x, y in zip(ca, cb):
            d = abs(x - y)
            if d > peak or d != d:
                peak = d if d == d else float("inf")
            err += d * d
            sig += x * x
    ratio = float("inf") if err == 0 else 10 * math.log10(sig / err) if sig > 0 else -float("inf")
    return peak, ratio


def last_nonzero(channels):
    last = -1
    for ch in channels:
        for i in range(len(ch) - 1, last, -1):
            if ch[i] != 0.0:
                last = i
                break
    return last


def main():
    sys.stdout.reconfigure(line_buffering=True)
    ap = argparse.ArgumentParser()
    ap.add_argument("--linux-host", required=True)
    ap.add_argument("--linux-bundle", required=True)
    ap.add_argument("--windows-host", required=True)
    ap.add_argument("--windows-bundle", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    ap.add_argument("--report", default="")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    w = lambda name: os.path.join(args.work, name)
    module = os.path.join(args.windows_bundle, "Contents", "x86-win", os.path.basename(args.windows_bundle))
    hosts = Hosts(args, module)
    t = Checks()

    # Module file: the exports hosts look up, only system DLLs imported.
    raw, imports, exports = pe_table(args.objdump, module)
    t.check("module is a 32-bit PE DLL", "file format pei-i386" in raw and "DLL" in raw)
    t.check("module exports exactly the VST3 entry points", exports == MODULE_EXPORTS, " ".join(exports))
    extra = [d for d in imports if d not in SYSTEM_DLLS]
    t.check("module imports only Windows system DLLs", not extra, " ".join(extra or imports))
    _, host_imports, _ = pe_table(args.objdump, args.windows_host)
    extra = [d for d in host_imports if d not in SYSTEM_DLLS]
    t.check("host imports only Windows system DLLs", not extra, " ".join(extra or host_imports))

    # Parameters, ids, names, steps, flags, defaults, texts, latency, layouts.
    rc_l, info_l, err_l = hosts.run("linux", "info")
    rc_w, info_w, err_w = hosts.run("windows", "info")
    t.check("info runs on both", rc_l == 0 and rc_w == 0, (err_l + err_w).strip())
    diff = [(a, b) for a, b in zip(info_l.splitlines(), info_w.splitlines()) if a != b]
    t.check("info is identical to the Linux bundle's",
            info_l == info_w, "; ".join("linux %r windows %r" % d for d in diff[:3]))
    rows = [l for l in info_w.splitlines() if l and not l.startswith("#")]
    t.check("28 host parameters plus the header", len(rows) == 29, str(len(rows)))
    t.check("the bypass is listed last with index -1", bool(rows) and rows[-1].split("\t")[0] == "-1")

    # State stream: the defaults' stream is the same bytes on both platforms, and
    # a state saved on one loads on the other (projects move between machines).
    rc_l, _, e1 = hosts.run("linux", "state", "--out", w("default-linux.state"))
    rc_w, _, e2 = hosts.run("windows", "state", "--out", w("default-windows.state"))
    sl = open(w("default-linux.state"), "rb").read() if rc_l == 0 else b""
    sw = open(w("default-windows.state"), "rb").read() if rc_w == 0 else b""
    t.check("state stream is %d bytes" % STATE_BYTES, len(sw) == STATE_BYTES, "%d bytes %s" % (len(sw), e2.strip()))
    t.check("default state stream equals the Linux bundle's", sw == sl and len(sl) > 0)

    settings = ["--set", "1=6", "--set", "8=Plate", "--set", "9=3.5", "--set", "23=40", "--set", "25=+2"]
    src = w("input.wav")
    write_wav(src, program_material())
    rc_l, _, e1 = hosts.run("linux", "render", src, w("set-linux.wav"), *settings, "--state-out", w("set-linux.state"))
    rc_w, _, e2 = hosts.run("windows", "render", src, w("set-windows.wav"), *settings, "--state-out", w("set-windows.state"))
    t.check("render with settings runs on both", rc_l == 0 and rc_w == 0, (e1 + e2).strip())
    if rc_l == 0 and rc_w == 0:
        t.check("state after typed settings equals the Linux bundle's",
                open(w("set-linux.state"), "rb").read() == open(w("set-windows.state"), "rb").read())
        rc1, a, _ = hosts.run("windows", "state", "--in", w("set-linux.state"))
        rc2, b, _ = hosts.run("linux", "state", "--in", w("set-windows.state"))
        rc3, c, _ = hosts.run("linux", "state", "--in", w("set-linux.state"))
        t.check("a Linux-saved state loads on Windows and the reverse",
                rc1 == rc2 == rc3 == 0 and a == c and b == c)
        chunk = open(w("set-windows.state"), "rb").read()[:108]
        open(w("raw.chunk"), "wb").write(chunk)
        rc4, d, _ = hosts.run("windows", "state", "--in", w("raw.chunk"))
        t.check("a raw 108-byte chunk loads", rc4 == 0 and d == c)

    # Automation shows up in the saved state, as on Linux.
    at = ["--at", "24000:23=10", "--at", "48000:9=1.2"]
    rc_l, _, _ = hosts.run("linux", "render", src, w("at-linux.wav"), "--block", "64,511,1024", *at,
                           "--state-out", w("at-linux.state"))
    rc_w, _, e2 = hosts.run("windows", "render", src, w("at-windows.wav"), "--block", "64,511,1024", *at,
                            "--state-out", w("at-windows.state"))
    t.check("automated render runs", rc_l == 0 and rc_w == 0, e2.strip())
    if rc_l == 0 and rc_w == 0:
        t.check("automation in the saved state equals the Linux bundle's",
                open(w("at-linux.state"), "rb").read() == open(w("at-windows.state"), "rb").read())

    # Bypass: after the 4 ms ramp the output is the input, exactly.
    rc_w, _, e2 = hosts.run("windows", "render", src, w("bypass-windows.wav"), "--set", "%d=On" % BYPASS)
    if rc_w == 0:
        _, inp = read_wav(src)
        _, out = read_wav(w("bypass-windows.wav"))
        same = all(out[c][i] == inp[c][i] for c in range(2) for i in range(BYPASS_RAMP_FRAMES, len(inp[0])))
        t.check("bypass passes the input through after the ramp", same)
    else:
        t.check("bypass render runs", False, e2.strip())

    # Silence in, silence out: exact zeros, nothing left over from denormals.
    write_wav(w("silence.wav"), [[0.0] * RATE, [0.0] * RATE])
    rc_w, _, e2 = hosts.run("windows", "render", w("silence.wav"), w("silence-windows.wav"), "--tail", "1")
    if rc_w == 0:
        _, out = read_wav(w("silence-windows.wav"))
        t.check("silence gives exact zeros", all(v == 0.0 for ch in out for v in ch))
    else:
        t.check("silence render runs", False, e2.strip())

    # Bad input: one line on stderr, exit status 2, as on Linux.
    rc_w, _, e2 = hosts.run("windows", "render", w("missing.wav"), w("never.wav"))
    t.check("a missing input file gives exit status 2", rc_w == 2 and not os.path.exists(w("never.wav")), e2.strip())

    # Render agreement with the Linux bundle.
    mono = w("mono.wav")
    write_wav(mono, [program_material()[0]])
    cases = [  # what, host options, input, tail in seconds
        ("defaults (hall), stereo", [], src, "0.5"),
        ("plate, long decay, typed settings", settings, src, "0.5"),
        ("automation, mixed blocks", ["--block", "64,511,1024"] + at, src, "0.5"),
        ("mono input, hall", ["--set", "9=2"], mono, "0.5"),
        # The tail's last, far-below-hearing part down to exact zero, where
        # flush-to-zero and the smallest coefficient differences would show.
        ("plate tail down to silence", ["--set", "8=Plate", "--block", "480"], src, "12"),
    ]
    worst_peak, worst_ratio = 0.0, float("inf")
    for name, extra_args, inp, tail in cases:
        tag = "agree-%d" % len(t.notes)
        rc_l, _, e1 = hosts.run("linux", "render", inp, w(tag + "-linux.wav"), "--tail", tail, *extra_args)
        rc_w, _, e2 = hosts.run("windows", "render", inp, w(tag + "-windows.wav"), "--tail", tail, *extra_args)
        if rc_l != 0 or rc_w != 0:
            t.check("render agreement: " + name, False, (e1 + e2).strip())
            continue
        _, a = read_wav(w(tag + "-linux.wav"))
        _, b = read_wav(w(tag + "-windows.wav"))
        if len(a) != len(b) or len(a[0]) != len(b[0]):
            t.check("render agreement: " + name, False, "lengths differ")
            continue
        peak, ratio = compare_renders(a, b)
        worst_peak, worst_ratio = max(worst_peak, peak), min(worst_ratio, ratio)
        t.note("%s: max |diff| %.3g, difference %.1f dB below the signal%s" %
               (name, peak, ratio, " (bit-identical)" if peak == 0 else ""))
        t.check("render agreement: " + name, peak <= MAX_ABS_DIFF and ratio >= MIN_DIFF_TO_SIGNAL_DB)
        if float(tail) > 1:
            ends = [last_nonzero(x) for x in (a, b)]
            t.check("the tail ends in exact zero at the same frame on both: " + name,
                    ends[0] == ends[1] and ends[1] < len(b[0]) - 1, "last non-zero frames %s" % ends)

    summary = "render agreement, worst case: max |diff| %.3g (limit %g), difference %.1f dB below the signal (limit %d dB)" % (
        worst_peak, MAX_ABS_DIFF, worst_ratio, MIN_DIFF_TO_SIGNAL_DB)
    print(summary)
    if args.report:
        with open(args.report, "w") as f:
            f.write("\n".join(t.notes + [summary]) + "\n")
    print("%d passed, %d failed" % (t.passed, t.failed))
    return 0 if t.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
