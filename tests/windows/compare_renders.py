#!/usr/bin/env python3
"""Compares two renders (32-bit float WAV files) sample by sample.

    compare_renders.py A.wav B.wav TOLERANCE

Prints the largest difference, in absolute terms and in dB below full scale, and fails if it is
above TOLERANCE or if the files differ in rate, channels or length."""
import math
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:  # extensible: the real format is the sub-format's first two bytes
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = struct.unpack(f"<{size // 4}f", body[:size - size % 4])
        at += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[0] != 3 or fmt[3] != 32:
        raise ValueError(f"{path}: not a 32-bit float WAV file")
    return fmt[1], fmt[2], samples


def main():
    a_path, b_path, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    a_channels, a_rate, a = read_float_wav(a_path)
    b_channels, b_rate, b = read_float_wav(b_path)
    if (a_channels, a_rate, len(a)) != (b_channels, b_rate, len(b)):
        print(f"shapes differ: {a_channels} ch {a_rate} Hz {len(a)} values"
              f" against {b_channels} ch {b_rate} Hz {len(b)} values")
        return 1
    worst, worst_at, identical = 0.0, 0, 0
    for i, (x, y) in enumerate(zip(a, b)):
        difference = abs(x - y)
        identical += x == y
        if not math.isfinite(difference) or difference > worst:
            worst, worst_at = difference, i
    level = 20 * math.log10(worst) if worst > 0 else -math.inf
    print(f"{len(a)} values, {100 * identical / len(a):.1f} % bit-identical, largest difference"
          f" {worst:.3g} ({level:.1f} dBFS) at frame {worst_at // a_channels}")
    return 0 if math.isfinite(worst) and worst <= tolerance else 1


if __name__ == "__main__":
    sys.exit(main())
