#!/usr/bin/python3
"""Draws the README's plot of each section, measured through the built VST3 bundles.

Usage: /usr/bin/python3 tools/plots/make_plots.py [--build DIR] [--out DIR]

Needs the five single-section products' VST3 bundles and telleran-measure built in DIR (default
build), and Debian's python3-matplotlib. Writes <out>/<section>.png (default docs/plots): how much
a sine's settled level changes at each input level, and the spectrum of one settled sine, each at
three amounts.
"""

import argparse
import csv
import glob
import io
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# section, product, amount parameter, what it does, sine frequency (Hz) and spectrum level (dBFS):
# each sine sits where the section does its work.
SECTIONS = [
    ("body", "Orvask Telleran Body", "weight", "thickens the low end", 100, -12),
    ("tape", "Orvask Telleran Tape", "heat", "saturates softly, more as it is driven", 1000, -6),
    ("sheen", "Orvask Telleran Sheen", "air", "adds a saturated top band and presence", 6000, -12),
    ("attack", "Orvask Telleran Attack", "punch", "lifts rising edges, corrects its own level", 100, -12),
    ("density", "Orvask Telleran Density", "ignite", "lifts low-level detail and the top", 1000, -24),
]
AMOUNTS = ["0", "0.35", "0.7"]
COLOURS = ["#8a8a8a", "#d08a2c", "#9b2d20"]

SIZE_INCHES, DPI = (9.0, 3.4), 100


def find_bundle(build, product):
    found = sorted(glob.glob(os.path.join(build, "source", "*_artefacts", "*", "VST3", product + ".vst3")))
    if not found:
        sys.exit(f"make_plots: no '{product}.vst3' under {build}/source/; build its VST3 target first")
    return found[0]


def measure(tool, bundle, setting, *options):
    """The rows telleran-measure prints, as (x, y) float pairs."""
    command = [tool, "--plugin", bundle, "--set", setting, *map(str, options)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"make_plots: {' '.join(command)} failed:\n{result.stderr}")
    rows = list(csv.reader(io.StringIO(result.stdout)))[1:]
    return [float(r[0]) for r in rows], [float(r[1]) for r in rows]


def frequency_label(hz):
    return f"{hz / 1000:g} kHz" if hz >= 1000 else f"{hz:g} Hz"


def plot_section(tool, build, out, section):
    name, product, amount_id, does, frequency, level = section
    bundle = find_bundle(build, product)

    figure, (curve, spectrum) = plt.subplots(1, 2, figsize=SIZE_INCHES, dpi=DPI)
    figure.suptitle(f"{product.split()[-1]}: {does}", fontsize=12, fontweight="bold")

    # The curve is drawn as the level it adds, output minus input, so changes of a decibel or two
    # stay visible; unity is the zero line.
    curve.axhline(0, color="#444444", linestyle="--", linewidth=0.9, label="unity", zorder=3)
    low, high = -1.0, 1.0
    spectra = []
    for amount, colour in zip(AMOUNTS, COLOURS):
        setting = f"{amount_id}={amount}"
        x, y = measure(tool, bundle, setting, "--curve", "--frequency", frequency)
        change = [b - a for a, b in zip(x, y)]
        curve.plot(x, change, color=colour, linewidth=1.6, label=f"{amount_id} {amount}")
        low, high = min(low, min(change)), max(high, max(change))
        spectra.append((colour, measure(tool, bundle, setting, "--spectrum", "--frequency", frequency,
                                        "--level", level)))
    # The largest amount underneath, so each smaller one shows where it stops.
    for colour, (f, db) in reversed(spectra):
        spectrum.plot(f, db, color=colour, linewidth=0.9)

    curve.set_title(f"Settled level change of a {frequency_label(frequency)} sine", fontsize=10)
    curve.set_xlabel("input level (dBFS)")
    curve.set_ylabel("output − input (dB)")
    curve.set_xlim(-48, 0)
    margin = 0.15 * (high - low)
    curve.set_ylim(low - margin, high + margin)
    curve.legend(loc="best", fontsize=8, frameon=False)

    spectrum.set_title(f"Spectrum of a {frequency_label(frequency)} sine at {level} dBFS", fontsize=10)
    spectrum.set_xscale("log")
    spectrum.set_xlim(20, 24000)
    spectrum.set_ylim(-140, 6)
    spectrum.set_xlabel("frequency (Hz)")
    spectrum.set_ylabel("level (dBFS)")

    for axes in (curve, spectrum):
        axes.grid(True, color="#e4e4e4", linewidth=0.6)
        axes.tick_params(labelsize=8)
    figure.tight_layout()
    path = os.path.join(out, name + ".png")
    figure.savefig(path, dpi=DPI)
    plt.close(figure)
    print(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--out", default=os.path.join("docs", "plots"), help="where the PNGs go")
    args = parser.parse_args()

    tool = os.path.join(args.build, "tools", "telleran-measure")
    if not os.access(tool, os.X_OK):
        sys.exit(f"make_plots: no {tool}; build the telleran-measure target first")
    os.makedirs(args.out, exist_ok=True)
    for section in SECTIONS:
        plot_section(tool, args.build, args.out, section)


if __name__ == "__main__":
    main()
