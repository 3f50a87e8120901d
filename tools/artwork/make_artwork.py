#!/usr/bin/python3
"""Rebuilds the plug-in's artwork in assets/.

Usage: /usr/bin/python3 tools/artwork/make_artwork.py [--seed N] [--out DIR] [--only NAME ...]

Needs Debian's python3-cairo, python3-numpy, python3-pil and the fonts-urw-base35 faces. The same
seed gives the same files byte for byte. Panel geometry is read from the editor's
source/editor/DesignLayout.h (2048 x 683 design units, see design_layout.py) and scaled to each
picture's own size, so the pictures line up with the editor's layout.
"""

import argparse
import math
import os
import sys

import cairo
import numpy as np
from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint import (SERIF, blur, fbm, from_rgba, hexc, linear, new_surface,  # noqa: E402
                   periodic_noise, printed_text, radial, rrect, sample_wrap, save_png, screw,
                   smoothstep, soft_shadow, spaced_text, to_rgba, value_noise)

from design_layout import artwork_tables  # noqa: E402

# Design rectangles come from the editor's DesignLayout.h; SHEET is a picture size in pixels.
_design = artwork_tables()
DW, DH = _design["width"], _design["height"]
SHEET = (2172, 724)

PLATE_X, PLATE_W = _design["plateX"], _design["plateWidth"]
PLATE_Y, PLATE_H = _design["plateY"], _design["plateHeight"]
SCENES = _design["sceneDesignAreas"]
KNOBS = _design["knobDesignAreas"]
CAPTION_X, CAPTION_W = _design["captionX"], _design["captionWidth"]
CAPTIONS = ["BODY", "TAPE", "SHEEN", "ATTACK", "DENSITY"]
REELS = _design["reelAreas"]
TAPE_LAMPS = _design["tapeLampAreas"]
FADER_CAP = _design["faderCapArea"]
FADERS = _design["faderAreas"]
LIMITER_PANEL = _design["limiterPanel"]
LIMITER_SWITCH = _design["limiterSwitch"]
METER = _design["meterArea"]
THRESHOLD_CAPTION = _design["thresholdCaption"]
BADGE = _design["makerBadge"]
CLIP_LAMP = _design["clipLamp"]
CARD_FRAME = _design["cardFrame"]

INK = hexc("4a2e17")
INK_SOFT = hexc("7a5634")
PAPER_LIGHT = hexc("fffaf0", 0.55)
CREAM = hexc("f1dfbd")

ROTARY_START, ROTARY_END = -0.8 * math.pi, 0.8 * math.pi


def design_context(surface):
    cr = cairo.Context(surface)
    cr.scale(surface.get_width() / DW, surface.get_height() / DH)
    return cr


def pixel_box(cr, x, y, w, h):
    """Device-pixel bounds of a design rectangle (rounded outwards)."""
    x0, y0 = cr.user_to_device(x, y)
    x1, y1 = cr.user_to_device(x + w, y + h)
    return int(math.floor(x0)), int(math.floor(y0)), int(math.ceil(x1)), int(math.ceil(y1))


def paint_pixels(cr, px0, py0, rgba, alpha=1.0):
    surf = from_rgba(rgba)
    cr.save()
    m = cr.get_matrix()
    cr.identity_matrix()
    cr.set_source_surface(surf, px0, py0)
    cr.paint_with_alpha(alpha)
    cr.set_matrix(m)
    cr.restore()


def logo_path(cr, x, y, height):
    """The maker's mark: a crescent with a rounded bar, as the editor draws it."""
    e = height / 2
    cx, cy = x + e, y + e
    cr.new_sub_path()
    cr.move_to(cx, y)
    cr.curve_to(x + 0.22 * e, y, x, cy - 0.59 * e, x, cy)
    cr.curve_to(x, cy + 0.59 * e, x + 0.22 * e, y + height, cx, y + height)
    cr.line_to(cx, cy + 0.5 * e)
    cr.curve_to(cx - 0.7 * e, cy + 0.5 * e, cx - 0.7 * e, cy - 0.5 * e, cx, cy - 0.5 * e)
    cr.close_path()
    rrect(cr, cx + 0.33 * e, cy - 0.5 * e, 0.51 * e, e, 0.27 * e)


def inner_shadow(cr, x, y, w, h, r, depth, strength):
    """Shade inside a recess: dark along the top and left walls, a lit lip at bottom and right."""
    cr.save()
    rrect(cr, x, y, w, h, r)
    cr.clip()
    for i in range(int(depth * 2)):
        k = i / 2.0
        a = strength * (1 - k / depth) ** 2
        rrect(cr, x + k - depth, y + k - depth, w + depth * 2 - 2 * k + depth * 0.6, h + depth * 2 - 2 * k + depth * 0.6, r)
        cr.set_source_rgba(0, 0, 0, a * 0.25)
        cr.set_line_width(1.0)
        cr.stroke()
    cr.set_source(linear(x, y, x, y + depth * 1.6, [(0, (0, 0, 0, strength)), (1, (0, 0, 0, 0))]))
    cr.rectangle(x, y, w, depth * 1.6)
    cr.fill()
    cr.set_source(linear(x, y, x + depth * 1.3, y, [(0, (0, 0, 0, strength * 0.7)), (1, (0, 0, 0, 0))]))
    cr.rectangle(x, y, depth * 1.3, h)
    cr.fill()
    cr.restore()
    cr.save()
    rrect(cr, x + 0.4, y + 0.4, w - 0.8, h - 0.8, r)
    cr.set_source(linear(x, y, x + w * 0.3, y + h, [(0, (1, 1, 1, 0)), (0.75, (1, 1, 1, 0)),
                                                     (1, (1, 0.96, 0.86, 0.22))]))
    cr.set_line_width(0.9)
    cr.stroke()
    cr.restore()


def bevel_ring(cr, x, y, w, h, r, width, light, dark, inset=False):
    """A chamfer around a rectangle: lit from the upper left (or the reverse for a hole)."""
    a, b = (dark, light) if inset else (light, dark)
    cr.save()
    rrect(cr, x - width / 2, y - width / 2, w + width, h + width, r + width / 2)
    cr.set_source(linear(x, y, x + w * 0.25, y + h, [(0, a), (0.5, (a[0] * 0.5 + b[0] * 0.5, a[1] * 0.5 + b[1] * 0.5, a[2] * 0.5 + b[2] * 0.5, (a[3] + b[3]) * 0.4)), (1, b)]))
    cr.set_line_width(width)
    cr.stroke()
    cr.restore()


def brass(x0, y0, x1, y1, bright=1.0):
    def c(h, a=1.0):
        r, g, b, _ = hexc(h)
        return (min(1, r * bright), min(1, g * bright), min(1, b * bright), a)
    return linear(x0, y0, x1, y1, [(0, c("f2dca6")), (0.35, c("cfa964")), (0.7, c("9c7438")), (1, c("6e4d22"))])


# --- backdrop -----------------------------------------------------------------------------


def enamel(rng, w, h):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    t = np.clip(xx / w * 0.55 + yy / h * 0.45, 0, 1)[..., None]
    top, bot = np.array(hexc("f4ecd8")[:3]), np.array(hexc("dcc9a3")[:3])
    base = top * (1 - t) + bot * t
    mottle = fbm(rng, w, h, (240, 90, 30), (0.035, 0.018, 0.008))
    grain = rng.normal(0, 1, (h, w)).astype(np.float32) * 0.012
    grain += blur(rng.normal(0, 1, (h, w)).astype(np.float32), 1.2) * 0.035
    base = base * (1 + mottle + grain)[..., None]
    return np.dstack([np.clip(base, 0, 1), np.ones((h, w), np.float32)])


def draw_header(cr):
    logo_path(cr, 117, 57, 50)
    cr.set_source_rgba(*INK)
    cr.fill()
    printed_text(cr, "ORVASK TELLERAN", 178, 101, 46, INK, PAPER_LIGHT, face=SERIF, spacing=5.0, align="left")
    printed_text(cr, "ZEPHANE MASTER", 180, 129, 14.5, INK_SOFT, PAPER_LIGHT, spacing=5.2, align="left")
    printed_text(cr, "ANALOGUE FINISHING CHAIN", 1964, 101, 14.5, INK_SOFT, PAPER_LIGHT, spacing=4.6,
                 align="right")
    printed_text(cr, "FIVE CHARACTER STAGES  \u00b7  PEAK LIMITER", 1964, 129, 12, INK_SOFT, PAPER_LIGHT,
                 spacing=3.2, align="right")
    for yy, lw in ((147.5, 1.6), (152.5, 0.7)):
        cr.move_to(115, yy)
        cr.line_to(1964, yy)
        cr.set_line_width(lw)
        cr.set_source_rgba(*INK_SOFT[:3], 0.8)
        cr.stroke()


def draw_card_frame(cr, surface):
    x, y, w, h = CARD_FRAME
    soft_shadow(cr, surface, lambda c: rrect(c, x, y, w, h, 5), 3, 4, 4, (0.2, 0.12, 0.05, 0.45))
    m = 8.0
    faces = [
        ([(x, y), (x + w, y), (x + w - m, y + m), (x + m, y + m)], 1.18),
        ([(x, y), (x + m, y + m), (x + m, y + h - m), (x, y + h)], 1.05),
        ([(x + w, y), (x + w, y + h), (x + w - m, y + h - m), (x + w - m, y + m)], 0.78),
        ([(x, y + h), (x + m, y + h - m), (x + w - m, y + h - m), (x + w, y + h)], 0.66),
    ]
    for pts, bright in faces:
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        cr.close_path()
        cr.set_source(brass(x, y, x + w, y + h, bright))
        cr.fill()
    cr.rectangle(x + 0.4, y + 0.4, w - 0.8, h - 0.8)
    cr.set_source_rgba(0.25, 0.15, 0.06, 0.7)
    cr.set_line_width(0.8)
    cr.stroke()
    ix, iy, iw, ih = x + m, y + m, w - 2 * m, h - 2 * m
    cr.rectangle(ix, iy, iw, ih)
    cr.set_source(linear(0, iy, 0, iy + ih, [(0, hexc("5b2325")), (1, hexc("3a1416"))]))
    cr.fill()
    inner_shadow(cr, ix, iy, iw, ih, 0.5, 5, 0.55)
    # The printed emblem the editor replaces with its card animation.
    gold = hexc("c9a46a", 0.85)
    rrect(cr, 158, 197, 101, 141, 8)
    cr.set_source_rgba(*gold)
    cr.set_line_width(1.4)
    cr.stroke()
    heart(cr, 208.5, 262, 34)
    cr.set_source_rgba(*gold)
    cr.fill()
    spaced_text(cr, "ZEPHANE", 208.5, 360, 11, spacing=3.0, colour=gold)


def heart(cr, cx, cy, size):
    s = size / 2
    cr.move_to(cx, cy + s * 0.95)
    cr.curve_to(cx - s * 0.2, cy + s * 0.6, cx - s * 1.05, cy + s * 0.15, cx - s * 1.0, cy - s * 0.35)
    cr.curve_to(cx - s * 0.95, cy - s * 0.9, cx - s * 0.2, cy - s * 1.05, cx, cy - s * 0.45)
    cr.curve_to(cx + s * 0.2, cy - s * 1.05, cx + s * 0.95, cy - s * 0.9, cx + s * 1.0, cy - s * 0.35)
    cr.curve_to(cx + s * 1.05, cy + s * 0.15, cx + s * 0.2, cy + s * 0.6, cx, cy + s * 0.95)
    cr.close_path()


def knob_seat(cr, surface, kx, ky, kw, on_plate, avoid=None):
    cx, cy, r = kx + kw / 2, ky + kw / 2, kw / 2
    cr.arc(cx, cy, r + 8, 0, 2 * math.pi)
    cr.set_source(radial(cx, cy, r, r + 8, [(0, (0.05, 0.03, 0.01, 0.75)), (1, (0.05, 0.03, 0.01, 0.0))],
                         fx=cx - 1.5, fy=cy - 1.5))
    cr.fill()
    cr.arc(cx, cy, r + 5.2, 0, 2 * math.pi)
    cr.arc_negative(cx, cy, r + 2.2, 2 * math.pi, 0)
    cr.set_source(brass(cx - r, cy - r, cx + r, cy + r, 0.95 if on_plate else 1.0))
    cr.fill()
    cr.arc(cx, cy, r + 5.2, 0, 2 * math.pi)
    cr.set_source_rgba(0.2, 0.12, 0.05, 0.6)
    cr.set_line_width(0.6)
    cr.stroke()
    cr.arc(cx, cy, r + 2.2, 0, 2 * math.pi)
    cr.set_source_rgba(0.08, 0.05, 0.02, 0.9)
    cr.fill()
    dot = hexc("d8bf8c") if on_plate else INK
    for i in range(11):
        a = ROTARY_START + (ROTARY_END - ROTARY_START) * i / 10
        rr = r + 12
        px, py = cx + math.sin(a) * rr, cy - math.cos(a) * rr
        if avoid is not None:
            ax, ay, aw, ah = avoid
            if ax - 6 < px < ax + aw + 6 and py < ay + ah + 7:
                continue
        cr.arc(px, py, 1.9 if i in (0, 10) else 1.3, 0, 2 * math.pi)
        cr.set_source_rgba(*dot)
        cr.fill()


def lamp_bezel(cr, cx, cy, r):
    cr.arc(cx + 0.8, cy + 1.2, r + 1.5, 0, 2 * math.pi)
    cr.set_source_rgba(0.15, 0.08, 0.03, 0.35)
    cr.fill()
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(brass(cx - r, cy - r, cx + r, cy + r))
    cr.fill()
    cr.arc(cx, cy, r * 0.78, 0, 2 * math.pi)
    cr.set_source(radial(cx, cy, 0, r * 0.78, [(0, hexc("2a1a0e")), (0.8, hexc("1b1008")), (1, hexc("0c0703"))]))
    cr.fill()


def draw_gain_area(cr, surface):
    rrect(cr, 84, 404, 254, 206, 10)
    cr.set_source_rgba(*INK_SOFT[:3], 0.55)
    cr.set_line_width(1.0)
    cr.stroke()
    rrect(cr, 84.8, 405.0, 254, 206, 10)
    cr.set_source_rgba(*PAPER_LIGHT)
    cr.set_line_width(0.6)
    cr.stroke()
    printed_text(cr, "GAIN", 211, 426, 12.5, INK_SOFT, PAPER_LIGHT, spacing=4.0)
    for k, label in ((0, "INPUT"), (1, "OUTPUT")):
        kx, ky, kw, _ = KNOBS[k]
        knob_seat(cr, surface, kx, ky, kw, False)
        printed_text(cr, label, kx + kw / 2, 594, 12.5, INK, PAPER_LIGHT, spacing=2.6)
    x, y, w, h = CLIP_LAMP
    lamp_bezel(cr, x + w / 2, y + h / 2, 15)
    printed_text(cr, "CLIP", x + w / 2, 598, 9.5, INK_SOFT, PAPER_LIGHT, spacing=2.0)


def scene_window(cr, surface, rng, s):
    x, y, w, h = SCENES[s]
    soft_shadow(cr, surface, lambda c: rrect(c, x - 5, y - 5, w + 10, h + 10, 11), 1.5, 2.5, 3,
                (0.0, 0.0, 0.0, 0.5))
    rrect(cr, x - 5, y - 5, w + 10, h + 10, 11)
    cr.set_source(brass(x - 5, y - 5, x + w + 5, y + h + 5, 0.85))
    cr.fill()
    rrect(cr, x - 5, y - 5, w + 10, h + 10, 11)
    cr.set_source_rgba(0.1, 0.06, 0.02, 0.7)
    cr.set_line_width(0.7)
    cr.stroke()
    cr.save()
    rrect(cr, x, y, w, h, 7)
    cr.clip()
    [body_recess, tape_bed, sheen_sky, attack_screen, density_sky][s](cr, surface, rng, x, y, w, h)
    cr.restore()
    inner_shadow(cr, x, y, w, h, 7, 6, 0.6)
    cr.save()
    rrect(cr, x, y, w, h, 7)
    cr.clip()
    cr.set_source(linear(x, y, x + w * 0.5, y + h * 0.9, [(0, (1, 1, 1, 0.07)), (0.45, (1, 1, 1, 0.025)),
                                                           (0.46, (1, 1, 1, 0.0)), (1, (1, 1, 1, 0))]))
    cr.paint()
    cr.restore()


def body_recess(cr, surface, rng, x, y, w, h):
    cx, cy = x + w / 2, y + h * 0.62
    cr.set_source(radial(cx, cy, 0, max(w, h) * 0.75, [(0, hexc("ffc778")), (0.18, hexc("f0913a")),
                                                        (0.45, hexc("a0461a")), (0.75, hexc("4a1c0c")),
                                                        (1, hexc("220c05"))]))
    cr.paint()
    for i in range(int(w / 6) + 1):
        gx = x + i * 6 + 3
        cr.move_to(gx, y)
        cr.line_to(gx, y + h)
        cr.set_source_rgba(0.1, 0.03, 0.0, 0.10)
        cr.set_line_width(1.2)
        cr.stroke()
        cr.move_to(gx + 1.3, y)
        cr.line_to(gx + 1.3, y + h)
        cr.set_source_rgba(1, 0.8, 0.5, 0.05)
        cr.set_line_width(0.6)
        cr.stroke()
    rrect(cr, cx - 36, y + h - 18, 72, 30, 6)
    cr.set_source(linear(0, y + h - 18, 0, y + h, [(0, hexc("3a1c0d")), (1, hexc("140803"))]))
    cr.fill()
    cr.set_source(radial(cx, y + h - 18, 0, 50, [(0, (1, 0.75, 0.4, 0.35)), (1, (1, 0.6, 0.3, 0))]))
    cr.rectangle(cx - 50, y + h - 20, 100, 4)
    cr.fill()


def tape_bed(cr, surface, rng, x, y, w, h):
    cr.set_source(linear(x, y, x + w * 0.4, y + h, [(0, hexc("5a4b3c")), (1, hexc("2c241d"))]))
    cr.paint()
    px0, py0, px1, py1 = pixel_box(cr, x, y, w, h)
    pw, ph = px1 - px0, py1 - py0
    streak = np.asarray(Image.fromarray(rng.random((ph, max(2, pw // 90))).astype(np.float32), "F")
                        .resize((pw, ph), Image.BICUBIC))
    tex = np.zeros((ph, pw, 4), np.float32)
    tex[..., :3] = 1.0
    tex[..., 3] = np.clip(streak, 0, 1) * 0.09
    paint_pixels(cr, px0, py0, tex)
    for rx, ry, rw, rh in REELS:
        cx, cy = rx + rw / 2, ry + rh / 2
        cr.arc(cx, cy, 64, 0, 2 * math.pi)
        cr.set_source(radial(cx + 2, cy + 3, 40, 66, [(0, (0, 0, 0, 0.35)), (0.9, (0, 0, 0, 0.45)),
                                                     (1, (0, 0, 0, 0))]))
        cr.fill()
        for k in range(6, 62, 3):
            cr.arc(cx, cy, k, 0, 2 * math.pi)
            cr.set_source_rgba(1, 0.92, 0.8, 0.025 if k % 2 else 0.045)
            cr.set_line_width(0.7)
            cr.stroke()
        cr.arc(cx, cy, 10, 0, 2 * math.pi)
        cr.set_source(radial(cx, cy, 0, 10, [(0, hexc("e6e0d6")), (0.7, hexc("8d867c")), (1, hexc("3c3833"))],
                             fx=cx - 3, fy=cy - 3))
        cr.fill()
        for t in range(3):
            a = t * 2 * math.pi / 3 - math.pi / 2
            cr.move_to(cx + math.cos(a) * 3, cy + math.sin(a) * 3)
            cr.line_to(cx + math.cos(a) * 8.5, cy + math.sin(a) * 8.5)
            cr.set_source_rgba(0.15, 0.13, 0.1, 0.9)
            cr.set_line_width(2.2)
            cr.stroke()
    # Tape path: off the reel packs, round two guides, across the head.
    tape = hexc("3b2313")
    cr.move_to(637, 345)
    cr.line_to(688, 392)
    cr.line_to(801, 392)
    cr.line_to(853, 345)
    cr.set_source_rgba(*tape)
    cr.set_line_width(2.4)
    cr.stroke()
    for gx in (688, 801):
        cr.arc(gx, 389, 5.5, 0, 2 * math.pi)
        cr.set_source(radial(gx, 389, 0, 5.5, [(0, hexc("f2efe8")), (0.7, hexc("a29a8e")), (1, hexc("4a443d"))],
                             fx=gx - 2, fy=387))
        cr.fill()
    soft_shadow(cr, surface, lambda c: rrect(c, 725, 378, 40, 20, 4), 1.5, 2, 2, (0, 0, 0, 0.6))
    rrect(cr, 725, 378, 40, 20, 4)
    cr.set_source(linear(725, 378, 765, 398, [(0, hexc("e8e4dc")), (0.5, hexc("9c958a")), (1, hexc("5b554d"))]))
    cr.fill()
    cr.move_to(745, 379)
    cr.line_to(745, 397)
    cr.set_source_rgba(0.1, 0.08, 0.06, 0.8)
    cr.set_line_width(0.8)
    cr.stroke()
    for lx, ly, lw, lh in TAPE_LAMPS:
        lamp_bezel(cr, lx + lw / 2, ly + lh / 2, 15.5)


def sheen_sky(cr, surface, rng, x, y, w, h):
    cr.set_source(linear(0, y, 0, y + h, [(0, hexc("20355a")), (0.45, hexc("54698c")), (0.78, hexc("c99a7a")),
                                          (1, hexc("f0c088"))]))
    cr.paint()
    px0, py0, px1, py1 = pixel_box(cr, x, y, w, h)
    pw, ph = px1 - px0, py1 - py0
    n = np.asarray(Image.fromarray(rng.random((max(2, ph // 10), max(2, pw // 60))).astype(np.float32), "F")
                   .resize((pw, ph), Image.BICUBIC))
    n2 = value_noise(rng, pw, ph, 14)
    cloud = smoothstep(0.52, 0.85, n * 0.75 + n2 * 0.35)
    yy = np.linspace(0, 1, ph)[:, None]
    cloud *= smoothstep(0.15, 0.6, yy) * (1 - smoothstep(0.85, 1.0, yy))
    tex = np.zeros((ph, pw, 4), np.float32)
    tex[..., 0], tex[..., 1], tex[..., 2] = 1.0, 0.86, 0.74
    tex[..., 3] = cloud * 0.35
    paint_pixels(cr, px0, py0, tex)
    cr.move_to(x, y + h)
    pts = [(0, 0.9), (0.12, 0.86), (0.25, 0.89), (0.4, 0.84), (0.55, 0.88), (0.7, 0.83), (0.85, 0.87), (1, 0.85)]
    for fx, fy in pts:
        cr.line_to(x + fx * w, y + fy * h)
    cr.line_to(x + w, y + h)
    cr.close_path()
    cr.set_source(linear(0, y + h * 0.83, 0, y + h, [(0, hexc("5a3c3a")), (1, hexc("2c1c1c"))]))
    cr.fill()


def attack_screen(cr, surface, rng, x, y, w, h):
    cx, cy = x + w / 2, y + h / 2
    cr.set_source(radial(cx, cy, 0, w * 0.62, [(0, hexc("22261c")), (0.6, hexc("12150f")), (1, hexc("050604"))]))
    cr.paint()
    x0, y0 = x + w * 0.035, y + h * 0.17
    iw, ih = w - w * 0.07, h - h * 0.34
    mid = y0 + ih / 2
    cr.set_line_width(0.6)
    for i in range(11):
        gx = x0 + iw * i / 10
        cr.move_to(gx, y0)
        cr.line_to(gx, y0 + ih)
        cr.set_source_rgba(0.72, 0.62, 0.42, 0.16 if i not in (0, 10) else 0.22)
        cr.stroke()
    for i in range(9):
        gy = y0 + ih * i / 8
        cr.move_to(x0, gy)
        cr.line_to(x0 + iw, gy)
        cr.set_source_rgba(0.72, 0.62, 0.42, 0.16 if i not in (0, 8) else 0.22)
        cr.stroke()
    for i in range(51):
        gx = x0 + iw * i / 50
        cr.move_to(gx, mid - 2)
        cr.line_to(gx, mid + 2)
        cr.set_source_rgba(0.8, 0.7, 0.48, 0.22)
        cr.stroke()
    for i in range(41):
        gy = y0 + ih * i / 40
        cr.move_to(x0 + iw / 2 - 2, gy)
        cr.line_to(x0 + iw / 2 + 2, gy)
        cr.stroke()
    cr.set_source(radial(cx, cy, w * 0.3, w * 0.66, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.55))]))
    cr.paint()


def density_sky(cr, surface, rng, x, y, w, h):
    cr.set_source(linear(0, y, 0, y + h, [(0, hexc("03050d")), (0.6, hexc("0b1029")), (1, hexc("1c1b38"))]))
    cr.paint()
    px0, py0, px1, py1 = pixel_box(cr, x, y, w, h)
    pw, ph = px1 - px0, py1 - py0
    yy, xx = np.mgrid[0:ph, 0:pw].astype(np.float32)
    band = np.exp(-(((yy / ph - 0.15) - (xx / pw) * 0.7) ** 2) / 0.02)
    neb = np.clip(value_noise(rng, pw, ph, 30) * 0.7 + value_noise(rng, pw, ph, 9) * 0.45 - 0.35, 0, 1) * band
    tex = np.zeros((ph, pw, 4), np.float32)
    tex[..., 0], tex[..., 1], tex[..., 2] = 0.55, 0.45, 0.85
    tex[..., 3] = neb * 0.35
    paint_pixels(cr, px0, py0, tex)
    for _ in range(150):
        sx, sy = x + rng.random() * w, y + rng.random() * h
        b = rng.random() ** 2.2
        r = 0.35 + b * 0.9
        warm = rng.random()
        col = (0.85 + 0.15 * warm, 0.85 + 0.1 * warm, 1.0 - 0.2 * warm)
        if b > 0.55:
            cr.set_source(radial(sx, sy, 0, r * 5, [(0, (*col, 0.35 * b)), (1, (*col, 0))]))
            cr.arc(sx, sy, r * 5, 0, 2 * math.pi)
            cr.fill()
        cr.arc(sx, sy, r, 0, 2 * math.pi)
        cr.set_source_rgba(*col, 0.35 + 0.65 * b)
        cr.fill()


def section_plate(cr, surface, rng, s):
    px, pw = PLATE_X[s], PLATE_W[s]
    y, h = PLATE_Y, PLATE_H
    # The opening in the enamel: a chamfer dark on its upper and left walls.
    bevel_ring(cr, px, y, pw, h, 7, 5, (1, 0.98, 0.92, 0.9), (0.25, 0.16, 0.08, 0.75), inset=True)
    rrect(cr, px, y, pw, h, 6)
    cr.set_source(linear(px, y, px + pw * 0.6, y + h, [(0, hexc("4d3828")), (1, hexc("2b1e15"))]))
    cr.fill()
    inner_shadow(cr, px, y, pw, h, 6, 7, 0.55)
    for sx_, sy_ in ((px + 10, y + 11), (px + pw - 10, y + 11), (px + 10, y + h - 10), (px + pw - 10, y + h - 10)):
        screw(cr, sx_, sy_, 4.2, 0.5 + rng.random() * 2.0)
    cx = CAPTION_X[s] + CAPTION_W[s] / 2
    spaced_text(cr, CAPTIONS[s], cx, 228.5, 27, spacing=3.0, colour=(0, 0, 0, 0.55))
    spaced_text(cr, CAPTIONS[s], cx, 227.5, 27, spacing=3.0, colour=CREAM)
    scene_window(cr, surface, rng, s)
    kx, ky, kw, _ = KNOBS[2 + s]
    knob_seat(cr, surface, kx, ky, kw, True, avoid=SCENES[s])


def draw_limiter(cr, surface, rng):
    x, y, w, h = LIMITER_PANEL
    r = w * 0.059
    soft_shadow(cr, surface, lambda c: rrect(c, x, y, w, h, r), 3, 4, 5, (0.22, 0.13, 0.05, 0.5))
    rrect(cr, x, y, w, h, r)
    cr.set_source(linear(x, y, x + w, y + h, [(0, hexc("ecd9ad")), (0.5, hexc("d6bb85")), (1, hexc("b49260"))]))
    cr.fill()
    px0, py0, px1, py1 = pixel_box(cr, x, y, w, h)
    pw, ph = px1 - px0, py1 - py0
    streak = np.asarray(Image.fromarray(rng.random((ph, max(2, pw // 40))).astype(np.float32), "F")
                        .resize((pw, ph), Image.BICUBIC))
    streak = np.clip(streak, 0, 1)
    tex = np.zeros((ph, pw, 4), np.float32)
    tex[..., :3] = np.where(streak[..., None] > 0.5, 1.0, 0.25)
    tex[..., 3] = np.abs(streak - 0.5) * 0.16
    cr.save()
    rrect(cr, x, y, w, h, r)
    cr.clip()
    paint_pixels(cr, px0, py0, tex)
    cr.restore()
    bevel_ring(cr, x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5, 3, (1, 0.98, 0.9, 0.75), (0.3, 0.2, 0.08, 0.6))
    printed_text(cr, "LIMITER", 1680, 226, 17, INK, PAPER_LIGHT, spacing=4.5, align="left")
    sx, sy, sw, sh = LIMITER_SWITCH
    rrect(cr, sx - 4, sy - 4, sw + 8, sh + 8, 8)
    cr.set_source_rgba(0.3, 0.2, 0.1, 0.35)
    cr.fill()
    inner_shadow(cr, sx - 4, sy - 4, sw + 8, sh + 8, 8, 4, 0.5)
    tx, _, tw, _ = THRESHOLD_CAPTION
    printed_text(cr, "THRESHOLD", tx + tw / 2, 271, 14, hexc("302011"), PAPER_LIGHT, spacing=1.0)
    for fx, fy, fw, fh in FADERS:
        cx = fx + fw * 0.46
        rrect(cr, cx - 22, fy - 2, 58, 224, 9)
        cr.set_source_rgba(0.25, 0.15, 0.05, 0.10)
        cr.fill()
        inner_shadow(cr, cx - 22, fy - 2, 58, 224, 9, 4, 0.3)
        for i in range(10):
            ty = fy + 3 + i * (fh - 6 - 30) / 9
            cr.move_to(cx - 17, ty)
            cr.line_to(cx - 12, ty)
            cr.set_source_rgba(*INK_SOFT[:3], 0.45)
            cr.set_line_width(0.8)
            cr.stroke()
    mx, my, mw, mh = METER
    soft_shadow(cr, surface, lambda c: rrect(c, mx - 5, my - 5, mw + 10, mh + 10, 10), 2, 3, 3, (0, 0, 0, 0.4))
    rrect(cr, mx - 5, my - 5, mw + 10, mh + 10, 10)
    cr.set_source(brass(mx, my, mx + mw, my + mh, 0.85))
    cr.fill()
    rrect(cr, mx, my, mw, mh, 7)
    cr.set_source_rgba(*hexc("382519"))
    cr.fill()
    inner_shadow(cr, mx, my, mw, mh, 7, 5, 0.6)
    printed_text(cr, "GR", mx + mw / 2, 553, 10.5, INK_SOFT, PAPER_LIGHT, spacing=2.5)


def draw_badge_recess(cr):
    x, y, w, h = BADGE
    rrect(cr, x - 4, y - 4, w + 8, h + 8, (h + 8) * 0.45)
    cr.set_source_rgba(0.35, 0.22, 0.1, 0.18)
    cr.fill()
    inner_shadow(cr, x - 4, y - 4, w + 8, h + 8, (h + 8) * 0.45, 4, 0.45)


def make_backdrop(rng):
    w, h = SHEET
    surface = from_rgba(enamel(rng, w, h))
    cr = design_context(surface)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    # Edge of the faceplate: a rolled lip, lit on top and left.
    bevel_ring(cr, 3, 3, DW - 6, DH - 6, 10, 6, (1, 0.98, 0.92, 0.8), (0.28, 0.18, 0.08, 0.8))
    for sx_, sy_ in ((26, 26), (DW - 26, 26), (26, DH - 26), (DW - 26, DH - 26)):
        screw(cr, sx_, sy_, 7.5, 0.4 + rng.random() * 2.2)
    draw_header(cr)
    draw_card_frame(cr, surface)
    draw_gain_area(cr, surface)
    for s in range(5):
        section_plate(cr, surface, rng, s)
    draw_limiter(cr, surface, rng)
    draw_badge_recess(cr)
    printed_text(cr, "HAND-WIRED  \u00b7  No. 0417", 1964, 600, 10, INK_SOFT, PAPER_LIGHT, spacing=2.2, align="right")
    rgba = to_rgba(surface)
    fine = rng.normal(0, 1, rgba.shape[:2]).astype(np.float32) * 0.006
    rgba[..., :3] = np.clip(rgba[..., :3] * (1 + fine[..., None]), 0, 1)
    return rgba


# --- sprite sheet -------------------------------------------------------------------------


def glow(cr, surface, draw_shape, sigma, colour):
    """A blurred, unshifted copy of a shape: light spilling from a lit part."""
    soft_shadow(cr, surface, draw_shape, 0, 0, sigma, colour)


def body_valve(cr, surface):
    x, y, w, h = SCENES[0]
    cx, cy = x + w / 2, y + h / 2
    cr.save()
    cr.translate(cx, cy)
    cr.scale(w / 2, h / 2)
    cr.arc(0, 0, 0.98, 0, 2 * math.pi)
    cr.set_source(radial(0, 0, 0, 0.98, [(0, (1, 0.62, 0.2, 0.55)), (0.35, (1, 0.5, 0.12, 0.28)),
                                         (0.7, (0.9, 0.3, 0.05, 0.08)), (1, (0.8, 0.2, 0.0, 0.0))]))
    cr.fill()
    cr.restore()
    gx, gw, gy, gh = cx - 32, 64, y + 14, 134
    # Base and pins.
    rrect(cr, cx - 34, y + h - 32, 68, 24, 5)
    cr.set_source(linear(cx - 34, 0, cx + 34, 0, [(0, hexc("4a3526")), (0.3, hexc("2a1b12")), (1, hexc("120a06"))]))
    cr.fill()
    for i in range(5):
        px = cx - 24 + i * 12
        cr.rectangle(px - 1.5, y + h - 9, 3, 7)
        cr.set_source(linear(px - 1.5, 0, px + 1.5, 0, [(0, hexc("f0dcb0")), (1, hexc("8a6a3a"))]))
        cr.fill()

    def envelope(c):
        c.move_to(gx, gy + gh)
        c.line_to(gx, gy + 30)
        c.curve_to(gx, gy + 6, gx + 14, gy, cx - 5, gy - 1)
        c.line_to(cx - 3, gy - 8)
        c.curve_to(cx - 2, gy - 11, cx + 2, gy - 11, cx + 3, gy - 8)
        c.line_to(cx + 5, gy - 1)
        c.curve_to(gx + gw - 14, gy, gx + gw, gy + 6, gx + gw, gy + 30)
        c.line_to(gx + gw, gy + gh)
        c.close_path()
    envelope(cr)
    cr.set_source(linear(gx, 0, gx + gw, 0, [(0, (0.55, 0.35, 0.2, 0.55)), (0.5, (0.35, 0.18, 0.08, 0.35)),
                                             (1, (0.2, 0.1, 0.04, 0.6))]))
    cr.fill()
    # Getter flash at the top, anode, and the glowing filament seen through its slot.
    cr.save()
    envelope(cr)
    cr.clip()
    cr.rectangle(gx, gy - 12, gw, 24)
    cr.set_source(linear(0, gy - 12, 0, gy + 12, [(0, (0.75, 0.72, 0.7, 0.85)), (1, (0.35, 0.3, 0.28, 0.0))]))
    cr.fill()
    cr.restore()
    glow(cr, surface, lambda c: rrect(c, cx - 9, gy + 40, 18, 70, 6), 9, (1, 0.55, 0.1, 0.9))
    rrect(cr, cx - 20, gy + 36, 40, 78, 3)
    cr.set_source(linear(cx - 20, 0, cx + 20, 0, [(0, hexc("5c5650")), (0.35, hexc("8f8780")), (0.6, hexc("3f3a35")),
                                                  (1, hexc("2a2622"))]))
    cr.fill()
    rrect(cr, cx - 4, gy + 42, 8, 66, 3)
    cr.set_source(linear(0, gy + 42, 0, gy + 108, [(0, hexc("ffb347")), (0.5, hexc("fff0b0")), (1, hexc("ff9a2a"))]))
    cr.fill()
    for yy in (gy + 30, gy + 118):
        cr.rectangle(cx - 24, yy, 48, 3)
        cr.set_source_rgba(0.8, 0.75, 0.68, 0.9)
        cr.fill()
    # Glass reflections, lit from the upper left.
    rrect(cr, gx + 6, gy + 14, 7, gh - 30, 3.5)
    cr.set_source(linear(0, gy + 14, 0, gy + gh - 16, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.05))]))
    cr.fill()
    rrect(cr, gx + gw - 10, gy + 30, 3, gh - 50, 1.5)
    cr.set_source_rgba(1, 0.9, 0.75, 0.25)
    cr.fill()
    envelope(cr)
    cr.set_source_rgba(1, 0.85, 0.65, 0.35)
    cr.set_line_width(1.0)
    cr.stroke()


def reel(cr, cx, cy, radius):
    r = radius
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(radial(cx, cy, 0, r, [(0, hexc("e9e4dc")), (0.5, hexc("c9c2b6")), (0.85, hexc("b2a998")),
                                        (0.95, hexc("d8d1c5")), (1, hexc("6b645a"))]))
    cr.fill()
    for k in np.arange(16, r - 2, 1.6):
        cr.arc(cx, cy, k, 0, 2 * math.pi)
        cr.set_source_rgba(0.3, 0.27, 0.22, 0.05 if int(k * 5) % 2 else 0.02)
        cr.set_line_width(0.5)
        cr.stroke()
    for i in range(5):
        a0 = i * 2 * math.pi / 5 - math.pi / 2 - 0.36
        a1 = a0 + 0.72
        r0, r1 = r * 0.36, r * 0.84
        cr.new_sub_path()
        cr.arc(cx, cy, r1, a0, a1)
        cr.arc_negative(cx, cy, r0, a1, a0)
        cr.close_path()
        cr.save()
        cr.clip_preserve()
        cr.set_source(radial(cx, cy, r0, r1, [(0, hexc("2a170c")), (0.55, hexc("4a2a14")), (0.62, hexc("3a2010")),
                                              (0.65, hexc("151009")), (1, hexc("100b07"))]))
        cr.fill()
        cr.restore()
        cr.new_sub_path()
        cr.arc(cx, cy, r1, a0, a1)
        cr.arc_negative(cx, cy, r0, a1, a0)
        cr.close_path()
        cr.set_source_rgba(0.25, 0.22, 0.18, 0.9)
        cr.set_line_width(1.0)
        cr.stroke()
    cr.arc(cx, cy, r * 0.22, 0, 2 * math.pi)
    cr.set_source(radial(cx, cy, 0, r * 0.22, [(0, hexc("f5f1ea")), (0.7, hexc("bfb7aa")), (1, hexc("5c554b"))]))
    cr.fill()
    cr.arc(cx, cy, r * 0.07, 0, 2 * math.pi)
    cr.set_source_rgba(0.1, 0.08, 0.06, 1)
    cr.fill()
    for i in range(3):
        a = i * 2 * math.pi / 3 + math.pi / 6
        cr.move_to(cx + math.cos(a) * r * 0.07, cy + math.sin(a) * r * 0.07)
        cr.line_to(cx + math.cos(a) * r * 0.15, cy + math.sin(a) * r * 0.15)
        cr.set_source_rgba(0.1, 0.08, 0.06, 1)
        cr.set_line_width(r * 0.04)
        cr.stroke()
    cr.arc(cx, cy, r - 0.5, 0, 2 * math.pi)
    cr.set_source_rgba(0.2, 0.18, 0.15, 0.8)
    cr.set_line_width(1.0)
    cr.stroke()


def tape_picture(cr, surface):
    cr.move_to(688, 392)
    cr.line_to(801, 392)
    cr.set_source_rgba(*hexc("3b2313"))
    cr.set_line_width(2.4)
    cr.stroke()
    rrect(cr, 725, 378, 40, 20, 4)
    cr.set_source(linear(725, 378, 765, 398, [(0, hexc("f0ece4")), (0.5, hexc("a39c90")), (1, hexc("5b554d"))]))
    cr.fill()
    for rx, ry, rw, rh in REELS:
        reel(cr, rx + rw / 2, ry + rh / 2, min(rw, rh) / 2 - 1.5)


def attack_picture(cr, surface):
    x, y, w, h = SCENES[3]
    x0, y0 = x + w * 0.035, y + h * 0.17
    iw, ih = w - w * 0.07, h - h * 0.34
    mid = y0 + ih / 2
    cr.move_to(x0, mid)
    for n in range(256):
        t = n / 255
        taper = min(1, min(t, 1 - t) * 12)
        u = max(0.0, t - 0.12)
        v = math.exp(-u * 7) * math.sin(u * 70) * (1 if t > 0.12 else 0) + math.sin(t * 211) * 0.04
        cr.line_to(x0 + iw * t, mid - taper * max(-1, min(1, v * 1.3)) * ih * 0.48)
    path = cr.copy_path()
    cr.new_path()
    for width, col in ((9, (1, 0.54, 0.16, 0.12)), (4.3, (1, 0.54, 0.16, 0.3)), (1.4, (1, 0.85, 0.5, 1.0))):
        cr.append_path(path)
        cr.set_source_rgba(*col)
        cr.set_line_width(width)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.stroke()


def density_picture(cr, surface):
    x, y, w, h = SCENES[4]
    cx, cy = x + w / 2, y + h / 2
    rho = 0.4 * h
    spin = 0.6
    for n in range(72):
        yn = 1 - (n + 0.5) * 2 / 72
        rr = math.sqrt(1 - yn * yn)
        phi = n * 2.399963
        x0, z0 = rr * math.cos(phi), rr * math.sin(phi)
        z = z0 * math.cos(spin) + x0 * math.sin(spin)
        xr = x0 * math.cos(spin) - z0 * math.sin(spin)
        p = 1 / (1 - z * 0.25)
        px, py = xr * rho * 1.2 * p + cx, yn * rho * p + cy
        d = (0.024 * h) * p
        b = z * 0.31 + 0.62
        cr.arc(px, py, d * 1.6, 0, 2 * math.pi)
        cr.set_source(radial(px, py, 0, d * 1.6, [(0, (1, 0.51, 0.15, 0.5 * b)), (1, (1, 0.51, 0.15, 0))]))
        cr.fill()
        cr.arc(px, py, d / 2, 0, 2 * math.pi)
        k = min(1, max(0, (z + 0.4) * 0.6))
        cr.set_source_rgba(1, 0.8 + 0.14 * k, 0.45 + 0.33 * k, b)
        cr.fill()


def fader_cap(cr):
    x, y, w, h = FADER_CAP
    rrect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 5)
    cr.set_source(linear(x, y, x + w * 0.3, y + h, [(0, hexc("f6e3b4")), (0.45, hexc("c9a05c")), (1, hexc("6e4a1e"))]))
    cr.fill()
    for i in range(1, 10):
        if i == 5:
            continue
        yy = y + i * h / 10
        cr.move_to(x + 5, yy)
        cr.line_to(x + w - 5, yy)
        cr.set_source_rgba(0.3, 0.18, 0.06, 0.45)
        cr.set_line_width(0.9)
        cr.stroke()
        cr.move_to(x + 5, yy + 0.9)
        cr.line_to(x + w - 5, yy + 0.9)
        cr.set_source_rgba(1, 0.95, 0.8, 0.35)
        cr.set_line_width(0.6)
        cr.stroke()
    cr.rectangle(x + 3, y + h / 2 - 1.6, w - 6, 3.2)
    cr.set_source_rgba(*hexc("2a1608"))
    cr.fill()
    cr.rectangle(x + 3, y + h / 2 - 0.5, w - 6, 1.0)
    cr.set_source_rgba(*hexc("ffe7b8"))
    cr.fill()
    rrect(cr, x + 1, y + 1, w - 2, h - 2, 4.5)
    cr.set_source(linear(x, y, x + w, y + h, [(0, (1, 0.97, 0.88, 0.8)), (0.5, (1, 1, 1, 0)), (1, (0.2, 0.1, 0.03, 0.7))]))
    cr.set_line_width(1.4)
    cr.stroke()


def make_sprites(rng, sun_tex):
    w, h = SHEET
    surface = new_surface(w, h)
    cr = design_context(surface)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    body_valve(cr, surface)
    tape_picture(cr, surface)
    x, y, sw, sh = SCENES[2]
    size = int(round(sh * 0.86 * SHEET[1] / DH))
    sun = sun_frame(size, 0.0, WARM, sun_tex)
    px, py = cr.user_to_device(x + sw / 2, y + sh / 2)
    paint_pixels(cr, int(round(px - size / 2)), int(round(py - size / 2)), sun)
    attack_picture(cr, surface)
    density_picture(cr, surface)
    fader_cap(cr)
    return to_rgba(surface)


# --- knob and lamps -----------------------------------------------------------------------


def make_knob(rng):
    n = 384
    surface = new_surface(n, n)
    cr = cairo.Context(surface)
    c = n / 2
    cr.arc(c, c, 171, 0, 2 * math.pi)
    cr.set_source(linear(c - 171, c - 171, c + 120, c + 171, [(0, hexc("f8e7bb")), (0.4, hexc("d2ad69")),
                                                              (0.75, hexc("93692f")), (1, hexc("5a3b17"))]))
    cr.fill()
    for k in np.arange(148, 170, 1.4):
        cr.arc(c, c, k, 0, 2 * math.pi)
        cr.set_source_rgba(0.3, 0.18, 0.05, 0.06)
        cr.set_line_width(0.6)
        cr.stroke()
    cr.arc(c, c, 170.2, 0, 2 * math.pi)
    cr.set_source(linear(0, 0, n, n, [(0, (1, 0.97, 0.85, 0.7)), (0.5, (0.5, 0.35, 0.15, 0.3)), (1, (0.15, 0.08, 0.02, 0.9))]))
    cr.set_line_width(1.8)
    cr.stroke()
    cr.arc(c, c, 147, 0, 2 * math.pi)
    cr.set_source(linear(0, 0, n, n, [(0, hexc("3d2410")), (1, hexc("f0d7a2"))]))
    cr.set_line_width(5)
    cr.stroke()
    cr.arc(c, c, 144, 0, 2 * math.pi)
    cr.set_source(radial(c, c, 0, 144, [(0, hexc("e0a47a")), (0.35, hexc("b86a3c")), (0.8, hexc("7a3a1c")),
                                         (1, hexc("4a220f"))], fx=c - 55, fy=c - 60))
    cr.fill()
    for k in np.arange(6, 142, 2.2):
        cr.arc(c, c, k, 0, 2 * math.pi)
        cr.set_source_rgba(0.2, 0.08, 0.02, 0.05 if int(k) % 3 == 0 else 0.02)
        cr.set_line_width(0.8)
        cr.stroke()
    cr.save()
    cr.translate(c - 45, c - 52)
    cr.scale(1.25, 0.9)
    cr.arc(0, 0, 50, 0, 2 * math.pi)
    cr.restore()
    cr.set_source(radial(c - 45, c - 52, 0, 62, [(0, (1, 0.95, 0.85, 0.5)), (1, (1, 0.9, 0.8, 0))]))
    cr.fill()
    cr.arc(c, c, 144, 0, 2 * math.pi)
    cr.set_source(radial(c, c, 110, 144, [(0, (0, 0, 0, 0)), (1, (0.1, 0.03, 0, 0.35))]))
    cr.fill()
    return to_rgba(surface)


def lamp_lens(cr, surface, cx, cy, shape, lit):
    """One lamp: a glass lens, bare of any bezel so a recoloured copy stays clean."""
    def outline(c):
        if shape == "round":
            c.arc(cx, cy, 56, 0, 2 * math.pi)
        else:
            rrect(c, cx - 76, cy - 29, 152, 58, 14)
    if lit:
        glow(cr, surface, outline, 16, (1, 0.82, 0.2, 0.95))
        glow(cr, surface, outline, 6, (1, 0.9, 0.4, 0.8))
    outline(cr)
    cr.set_source_rgba(0.08, 0.05, 0.01, 1)
    cr.fill()
    cr.save()
    if shape == "round":
        cr.arc(cx, cy, 52, 0, 2 * math.pi)
        fill = radial(cx, cy, 0, 52, [(0, hexc("fffbe6")), (0.35, hexc("ffe766")), (0.8, hexc("ffc21e")), (1, hexc("e89a10"))]
                      if lit else [(0, hexc("6e5f2c")), (0.6, hexc("4b3f19")), (1, hexc("261e0a"))],
                      fx=cx - 8, fy=cy - 10)
    else:
        rrect(cr, cx - 72, cy - 25, 144, 50, 11)
        fill = radial(cx, cy, 0, 78, [(0, hexc("fffbe6")), (0.3, hexc("ffe766")), (0.8, hexc("ffc21e")), (1, hexc("e89a10"))]
                      if lit else [(0, hexc("6e5f2c")), (0.6, hexc("4b3f19")), (1, hexc("261e0a"))])
        # Squash the radial light into the bar's proportions.
        fill.set_matrix(cairo.Matrix(1, 0, 0, 1 / 0.42, 0, cy - cy / 0.42))
    cr.set_source(fill)
    cr.fill_preserve()
    cr.clip()
    # Highlight from the upper left and a faint reflection opposite.
    if shape == "round":
        cr.save()
        cr.translate(cx - 18, cy - 22)
        cr.scale(1.3, 0.8)
        cr.arc(0, 0, 20, 0, 2 * math.pi)
        cr.restore()
        cr.set_source(radial(cx - 18, cy - 22, 0, 26, [(0, (1, 1, 1, 0.75 if not lit else 0.6)), (1, (1, 1, 1, 0))]))
        cr.fill()
    else:
        rrect(cr, cx - 64, cy - 21, 110, 12, 6)
        cr.set_source(linear(0, cy - 21, 0, cy - 9, [(0, (1, 1, 1, 0.55 if not lit else 0.45)), (1, (1, 1, 1, 0))]))
        cr.fill()
    cr.restore()


def make_leds(rng):
    surface = new_surface(384, 384)
    cr = cairo.Context(surface)
    for col, lit in ((0, False), (1, True)):
        lamp_lens(cr, surface, col * 192 + 96, 96, "round", lit)
        lamp_lens(cr, surface, col * 192 + 96, 192 + 96, "bar", lit)
    return to_rgba(surface)


# --- playing card -------------------------------------------------------------------------


def make_card(rng):
    W, H = 1060, 1484
    x, y, w, h = 30, 42, 1000, 1400
    surface = new_surface(W, H)
    cr = cairo.Context(surface)
    # A faint contact shadow, kept below the editor's opacity threshold so it is trimmed off.
    soft_shadow(cr, surface, lambda c: rrect(c, x, y, w, h, 64), 8, 12, 10, (0.15, 0.08, 0.02, 0.45))
    rrect(cr, x, y, w, h, 64)
    cr.set_source(linear(x, y, x + w, y + h, [(0, hexc("fffcf2")), (1, hexc("efe4cc"))]))
    cr.fill()
    red, gold = hexc("a3161f"), hexc("b58f4e")
    cr.save()
    rrect(cr, x, y, w, h, 64)
    cr.clip()
    # Guilloche rosette printed faintly behind the pip.
    cx, cy = x + w / 2, y + h / 2
    for k in range(60):
        a = k * math.pi / 30
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(a)
        cr.scale(1, 0.36)
        cr.arc(0, 0, 330, 0, 2 * math.pi)
        cr.restore()
        cr.set_source_rgba(*gold[:3], 0.16)
        cr.set_line_width(1.4)
        cr.stroke()
    cr.restore()
    for inset, lw, col in ((44, 5, gold), (58, 2, red)):
        rrect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, 64 - inset * 0.6)
        cr.set_source_rgba(*col)
        cr.set_line_width(lw)
        cr.stroke()
    for k in range(24):
        a = k * math.pi / 12
        cr.move_to(cx + math.sin(a) * 230, cy - math.cos(a) * 230)
        cr.line_to(cx + math.sin(a + 0.06) * 300, cy - math.cos(a + 0.06) * 300)
        cr.line_to(cx + math.sin(a + 0.13) * 230, cy - math.cos(a + 0.13) * 230)
        cr.close_path()
    cr.set_source_rgba(*gold[:3], 0.85)
    cr.fill()
    cr.arc(cx, cy, 228, 0, 2 * math.pi)
    cr.set_source_rgba(*gold)
    cr.set_line_width(6)
    cr.stroke()
    cr.arc(cx, cy, 214, 0, 2 * math.pi)
    cr.set_source_rgba(*gold[:3], 0.7)
    cr.set_line_width(2)
    cr.stroke()
    heart(cr, cx + 6, cy + 10, 300)
    cr.set_source_rgba(0.3, 0.05, 0.05, 0.25)
    cr.fill()
    heart(cr, cx, cy, 300)
    cr.set_source(radial(cx, cy, 0, 190, [(0, hexc("d33a3a")), (0.7, red), (1, hexc("6e0c12"))], fx=cx - 60, fy=cy - 70))
    cr.fill()
    cr.save()
    cr.translate(cx - 62, cy - 62)
    cr.scale(1.0, 0.6)
    cr.arc(0, 0, 38, 0, 2 * math.pi)
    cr.restore()
    cr.set_source(radial(cx - 62, cy - 62, 0, 40, [(0, (1, 1, 1, 0.45)), (1, (1, 1, 1, 0))]))
    cr.fill()
    for flip in (False, True):
        cr.save()
        if flip:
            cr.translate(W, H)
            cr.rotate(math.pi)
            cr.translate(W - (x + w) - x, H - (y + h) - y)
        spaced_text(cr, "A", x + 115, y + 205, 150, face=SERIF, colour=red)
        heart(cr, x + 115, y + 280, 80)
        cr.set_source_rgba(*red)
        cr.fill()
        cr.restore()
    rgba = to_rgba(surface)
    card = rgba[..., 3] > 0.99
    tex = blur(rng.normal(0, 1, card.shape).astype(np.float32), 1.0) * 0.05
    rgba[..., :3] = np.where(card[..., None], np.clip(rgba[..., :3] * (1 + tex[..., None]), 0, 1), rgba[..., :3])
    return rgba


# --- sun film and sunspots ----------------------------------------------------------------

WARM = [(0.0, (0.35, 0.03, 0.01)), (0.35, (0.72, 0.12, 0.03)), (0.6, (0.92, 0.32, 0.06)), (0.8, (1.0, 0.55, 0.14)),
        (1.0, (1.0, 0.8, 0.42))]
PALE = [(0.0, (0.78, 0.62, 0.38)), (0.35, (0.93, 0.82, 0.6)), (0.6, (0.98, 0.92, 0.76)), (0.8, (1.0, 0.97, 0.88)),
        (1.0, (1.0, 1.0, 0.97))]
FILM_PHASES = 32


def ramp(stops, v):
    v = np.clip(v, 0, 1)
    xs = [s[0] for s in stops]
    return np.stack([np.interp(v, xs, [s[1][i] for s in stops]) for i in range(3)], axis=-1).astype(np.float32)


def sun_textures(rng):
    return (periodic_noise(rng, 256, 18, 34), periodic_noise(rng, 256, 5, 11), rng.random(12) * 2 * math.pi)


def sun_frame(n, phase, palette, tex):
    """One frame of the glowing sun, n x n, for a phase in 0..FILM_PHASES (periodic)."""
    fine, coarse, offsets = tex
    th = 2 * math.pi * phase / FILM_PHASES
    c = (n - 1) / 2
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float32)
    dx, dy = (xx - c) / n * 192, (yy - c) / n * 192
    r = np.hypot(dx, dy)
    R = 80.0
    rn = np.clip(r / R, 0, 0.999)
    z = np.sqrt(1 - rn * rn)
    u = np.arcsin(np.clip(dx / R, -1, 1)) * 60
    v = np.arcsin(np.clip(dy / R, -1, 1)) * 60
    g1 = sample_wrap(fine, u + 22 * math.cos(th), v + 22 * math.sin(th))
    g2 = sample_wrap(fine, u * 0.8 - 15 * math.sin(th) + 90, v * 0.8 + 15 * math.cos(th) + 40)
    lg = sample_wrap(coarse, u * 0.5 + 9 * math.cos(th + 1), v * 0.5 + 9 * math.sin(th + 1))
    surf = 0.62 + 0.16 * g1 + 0.1 * g2 + 0.12 * lg
    lum = surf * (0.3 + 0.7 * z ** 0.55)
    disc_rgb = ramp(palette, lum)
    disc_a = np.clip(R + 0.7 - r, 0, 1.4) / 1.4
    ang = np.arctan2(dy, dx)
    flick = np.zeros_like(r)
    for k, (m, f) in enumerate(((3, 1), (5, -1), (7, 2), (11, -2), (13, 1), (17, -3))):
        flick += np.cos(m * ang + f * th + offsets[k]) / (1 + k * 0.4)
    flick = 0.5 + 0.5 * flick / 2.6
    tongues = np.clip(np.cos(4 * ang - th + offsets[7]) * np.cos(9 * ang + 2 * th + offsets[8]), 0, 1) ** 3
    reach = 7 + 5 * flick + 6 * tongues
    out = np.maximum(r - R, 0)
    corona_a = np.exp(-out / reach) * (0.55 + 0.4 * flick) * (1 - smoothstep(88, 95.5, r))
    corona_rgb = ramp(palette, 0.55 + 0.35 * flick)
    a = disc_a + corona_a * (1 - disc_a)
    rgb = (disc_rgb * disc_a[..., None] + corona_rgb * (corona_a * (1 - disc_a))[..., None]) / np.maximum(a, 1e-6)[..., None]
    return np.dstack([np.clip(rgb, 0, 1), np.clip(a, 0, 1)]).astype(np.float32)


def film_phase(frame):
    """Frames 4..35 play in order; 0..3 are blended in before the wrap, so each repeats the
    phase one step after the frame it is shown with, landing on frame 4's phase at the end."""
    return (frame - 4) % FILM_PHASES if frame >= 4 else (29 + frame) % FILM_PHASES


def make_film(palette, tex):
    sheet = np.zeros((1152, 1152, 4), np.float32)
    for i in range(36):
        fx, fy = (i % 6) * 192, (i // 6) * 192
        sheet[fy:fy + 192, fx:fx + 192] = sun_frame(192, film_phase(i), palette, tex)
    return sheet


SPOT_REGION = (272, 442, 110, 76)


def make_sunspots(rng):
    n = 768
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float32)
    gran = periodic_noise(rng, n, 60, 110) * 0.6 + periodic_noise(rng, n, 25, 45) * 0.4
    base = np.array([1.0, 0.76, 0.42], np.float32) * (0.93 + 0.07 * gran)[..., None]
    dark = np.ones((n, n), np.float32)
    tint = np.zeros((n, n), np.float32)

    def spot(cx, cy, ru, rp, ex=1.0):
        d = np.hypot((xx - cx) / ex, yy - cy)
        a = np.arctan2(yy - cy, (xx - cx) / ex)
        fil = 0.5 + 0.5 * np.cos(a * 38 + np.sin(a * 7) * 2.0)
        pen = (1 - smoothstep(rp * 0.8, rp * 1.15, d)) * (0.48 + 0.12 * fil)
        umb = 1 - smoothstep(ru * 0.75, ru * 1.15, d)
        k = np.clip(1 - pen - umb * 0.5, 0.12, 1)
        np.minimum(dark, k, out=dark)
        tint[:] = np.maximum(tint, umb)

    # The group the editor uses, kept clear of the region's edges.
    x0, y0, w, h = SPOT_REGION
    spot(x0 + 46, y0 + 36, 9, 19, 1.25)
    spot(x0 + 22, y0 + 19, 4, 8.5)
    spot(x0 + 74, y0 + 50, 5, 10.5, 1.1)
    spot(x0 + 84, y0 + 26, 2.5, 5.5)
    spot(x0 + 60, y0 + 16, 1.5, 3.5)
    for _ in range(7):
        gx, gy = rng.random() * n, rng.random() * n
        if abs(gx - (x0 + w / 2)) < 130 and abs(gy - (y0 + h / 2)) < 110:
            continue
        for _k in range(1 + int(rng.random() * 4)):
            ru = 2 + rng.random() * 9
            spot(gx + rng.normal() * 25, gy + rng.normal() * 15, ru, ru * (1.9 + rng.random() * 0.5),
                 1 + rng.random() * 0.4)
    rgb = base * dark[..., None]
    rgb[..., 1] *= 1 - 0.25 * tint
    rgb[..., 2] *= 1 - 0.35 * tint
    img = Image.fromarray(np.round(np.clip(rgb, 0, 1) * 255).astype(np.uint8), "RGB")
    return img


# --- main ---------------------------------------------------------------------------------

PICTURES = {}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("--seed", type=int, default=1967)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sun_tex = sun_textures(np.random.default_rng([args.seed, 100]))
    jobs = [
        ("IvoryFieldBackdrop.png", lambda rng, path: save_png(make_backdrop(rng), path, alpha=False)),
        ("IvoryFieldSprites.png", lambda rng, path: save_png(make_sprites(rng, sun_tex), path)),
        ("ZephaneKnob.png", lambda rng, path: save_png(make_knob(rng), path)),
        ("ZephaneLed.png", lambda rng, path: save_png(make_leds(rng), path)),
        ("ZephanePokerCard.png", lambda rng, path: save_png(make_card(rng), path)),
        ("ZephaneSolarFootage.png", lambda rng, path: save_png(make_film(WARM, sun_tex), path)),
        ("ZephaneSolarPale.png", lambda rng, path: save_png(make_film(PALE, sun_tex), path)),
        ("ZephaneSunspots.jpg", lambda rng, path: make_sunspots(rng).save(path, "JPEG", quality=88,
                                                                          progressive=True, optimize=True)),
    ]
    for k, (name, job) in enumerate(jobs):
        if args.only and name.split(".")[0] not in args.only and name not in args.only:
            continue
        path = os.path.join(args.out, name)
        job(np.random.default_rng([args.seed, k]), path)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
