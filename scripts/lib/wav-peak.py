#!/usr/bin/env python3
"""Prints each WAV file's length and peak level; fails when a file is missing,
unreadable or quieter than --min-db dBFS at its peak.

    wav-peak.py [--min-db DB] FILE...

Reads 16/24/32-bit integer and 32/64-bit float PCM, plain or extensible format.
"""
import argparse
import math
import struct
import sys


def read_peak(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE file")
    fmt = None
    samples = None
    pos = 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]  # the sub-format's first field
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("no format or no data chunk")
    tag, channels, rate, bits = fmt
    if tag == 3 and bits in (32, 64):
        code = "f" if bits == 32 else "d"
        count = len(samples) // (bits // 8)
        values = struct.unpack_from("<%d%s" % (count, code), samples)
        peak = max((abs(v) for v in values if math.isfinite(v)), default=0.0)
        if any(not math.isfinite(v) for v in values):
            raise ValueError("non-finite samples")
    elif tag == 1 and bits in (16, 24, 32):
        width = bits // 8
        count = len(samples) // width
        full = float(1 << (bits - 1))
        peak = 0
        for i in range(count):
            v = int.from_bytes(samples[i * width:(i + 1) * width], "little", signed=True)
            peak = max(peak, abs(v))
        peak /= full
    else:
        raise ValueError("unsupported sample format %d with %d bits" % (tag, bits))
    frames = count // max(channels, 1)
    return frames / rate if rate else 0.0, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--min-db", type=float, default=-60.0)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    ok = True
    for path in args.files:
        try:
            seconds, peak = read_peak(path)
        except (OSError, ValueError, struct.error) as e:
            print("   %s: %s" % (path, e), file=sys.stderr)
            ok = False
            continue
        db = 20 * math.log10(peak) if peak > 0 else float("-inf")
        loud = db >= args.min_db
        print("   %s: %.2f s, peak %.1f dBFS%s" % (path, seconds, db, "" if loud else " (silent)"),
              file=sys.stdout if loud else sys.stderr)
        ok = ok and loud
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
