"""Drawing helpers shared by the artwork generator: cairo surfaces <-> numpy, soft shadows,
noise, lettering and the common materials (enamel, brass, glass)."""

import math

import cairo
import numpy as np
from PIL import Image

SERIF = "P052"
SANS = "Nimbus Sans"


# --- surfaces and arrays ------------------------------------------------------------------


def new_surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


def to_rgba(surface):
    """Straight (non-premultiplied) float RGBA in 0..1 from a cairo ARGB32 surface."""
    surface.flush()
    h, w = surface.get_height(), surface.get_width()
    raw = np.ndarray((h, surface.get_stride() // 4, 4), np.uint8, surface.get_data())[:, :w]
    bgra = raw.astype(np.float32) / 255.0
    a = bgra[..., 3:4]
    rgb = np.where(a > 0, bgra[..., 2::-1] / np.maximum(a, 1e-6), 0.0)
    return np.concatenate([np.clip(rgb, 0, 1), a], axis=-1)


def from_rgba(rgba):
    """A cairo surface holding straight float RGBA."""
    h, w = rgba.shape[:2]
    s = new_surface(w, h)
    raw = np.ndarray((h, s.get_stride() // 4, 4), np.uint8, s.get_data())
    a = np.clip(rgba[..., 3:4], 0, 1)
    pm = np.clip(rgba[..., :3], 0, 1) * a
    raw[:, :w, 0:3] = np.round(pm[..., ::-1] * 255).astype(np.uint8)
    raw[:, :w, 3:4] = np.round(a * 255).astype(np.uint8)
    s.mark_dirty()
    return s


def alpha_surface(alpha):
    """An A8 surface from a float mask, used with cairo's mask_surface."""
    h, w = alpha.shape
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, w)
    buf = np.zeros((h, stride), np.uint8)
    buf[:, :w] = np.round(np.clip(alpha, 0, 1) * 255).astype(np.uint8)
    return cairo.ImageSurface.create_for_data(memoryview(buf), cairo.FORMAT_A8, w, h, stride), buf


def save_png(rgba, path, alpha=True):
    data = np.round(np.clip(rgba, 0, 1) * 255).astype(np.uint8)
    if alpha:
        img = Image.fromarray(data, "RGBA")
    else:
        img = Image.fromarray(data[..., :3], "RGB")
    img.save(path, "PNG", optimize=True)


# --- filters and noise --------------------------------------------------------------------


def box_blur(a, r, axis):
    if r < 1:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(a, sigma):
    """Gaussian-like blur: three box passes per axis."""
    r = max(0, int(round(sigma * 0.9)))
    for _ in range(3):
        a = box_blur(box_blur(a, r, 0), r, 1)
    return a


def value_noise(rng, w, h, cell):
    """Smooth noise in 0..1 with features about `cell` pixels apart."""
    gw, gh = w // cell + 4, h // cell + 4
    g = rng.random((gh, gw)).astype(np.float32)
    img = Image.fromarray(g, "F").resize((gw * cell, gh * cell), Image.BICUBIC)
    return np.asarray(img)[cell : cell + h, cell : cell + w]


def fbm(rng, w, h, cells, gains):
    out = np.zeros((h, w), np.float32)
    for c, g in zip(cells, gains):
        out += (value_noise(rng, w, h, c) - 0.5) * g
    return out


def periodic_noise(rng, n, low, high):
    """Band-limited noise on an n x n torus (it tiles seamlessly), normalised to -1..1."""
    white = rng.standard_normal((n, n))
    f = np.fft.fftfreq(n) * n
    k = np.sqrt(f[None, :] ** 2 + f[:, None] ** 2)
    band = np.exp(-((k - (low + high) / 2) ** 2) / (2 * ((high - low) / 2 + 1e-6) ** 2))
    band[0, 0] = 0
    out = np.real(np.fft.ifft2(np.fft.fft2(white) * band))
    return (out / np.abs(out).max()).astype(np.float32)


def sample_wrap(tex, x, y):
    """Bilinear lookup in a tiling texture at float coordinates."""
    n0, n1 = tex.shape
    x0 = np.floor(x).astype(np.int64)
    y0 = np.floor(y).astype(np.int64)
    fx, fy = (x - x0).astype(np.float32), (y - y0).astype(np.float32)
    x0 %= n1
    y0 %= n0
    x1, y1 = (x0 + 1) % n1, (y0 + 1) % n0
    top = tex[y0, x0] * (1 - fx) + tex[y0, x1] * fx
    bot = tex[y1, x0] * (1 - fx) + tex[y1, x1] * fx
    return top * (1 - fy) + bot * fy


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


# --- cairo shapes -------------------------------------------------------------------------


def rrect(cr, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def hexc(c, a=1.0):
    c = c.lstrip("#")
    return (int(c[0:2], 16) / 255, int(c[2:4], 16) / 255, int(c[4:6], 16) / 255, a)


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def soft_shadow(cr, surface, draw_shape, dx, dy, sigma, colour):
    """Paints a blurred copy of a shape's silhouette, offset down-right (light from upper left).

    draw_shape(ctx) builds a path in the same user space as cr; dx, dy and sigma are in user
    units."""
    w, h = surface.get_width(), surface.get_height()
    tmp = new_surface(w, h)
    c = cairo.Context(tmp)
    c.set_matrix(cr.get_matrix())
    c.translate(dx, dy)
    draw_shape(c)
    c.set_source_rgba(0, 0, 0, 1)
    c.fill()
    mask = to_rgba(tmp)[..., 3]
    m = cr.get_matrix()
    mask = blur(mask, sigma * math.hypot(m.xx, m.yx))
    surf, _buf = alpha_surface(mask * colour[3])
    cr.save()
    cr.identity_matrix()
    cr.set_source_rgba(colour[0], colour[1], colour[2], 1)
    cr.mask_surface(surf, 0, 0)
    cr.restore()


def spaced_text(cr, text, x, baseline, size, face=SANS, bold=True, spacing=0.0, align="centre",
                colour=(0, 0, 0, 1), italic=False):
    """Letter-spaced text; returns its width. align: left, centre or right of x."""
    cr.select_font_face(face, cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    advances = [cr.text_extents(ch).x_advance for ch in text]
    width = sum(advances) + spacing * (len(text) - 1)
    if align == "centre":
        x -= width / 2
    elif align == "right":
        x -= width
    cr.set_source_rgba(*colour)
    for ch, adv in zip(text, advances):
        cr.move_to(x, baseline)
        cr.show_text(ch)
        x += adv + spacing
    return width


def printed_text(cr, text, x, baseline, size, ink, paper_light=None, **kw):
    """Ink printed into enamel: a faint light edge under the letters, then the ink."""
    if paper_light is not None:
        spaced_text(cr, text, x + 0.35, baseline + 0.6, size, colour=paper_light, **kw)
    return spaced_text(cr, text, x, baseline, size, colour=ink, **kw)


def screw(cr, cx, cy, r, angle):
    cr.save()
    cr.arc(cx + r * 0.12, cy + r * 0.18, r * 1.08, 0, 2 * math.pi)
    cr.set_source_rgba(0.15, 0.09, 0.04, 0.35)
    cr.fill()
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(radial(cx, cy, 0, r, [(0, hexc("f4e1b0")), (0.55, hexc("c9a263")), (1, hexc("7d5b2e"))],
                         fx=cx - r * 0.35, fy=cy - r * 0.4))
    cr.fill()
    cr.arc(cx, cy, r - 0.6, 0, 2 * math.pi)
    cr.set_source_rgba(0.35, 0.22, 0.1, 0.6)
    cr.set_line_width(0.8)
    cr.stroke()
    dx, dy = math.cos(angle) * r * 0.78, math.sin(angle) * r * 0.78
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(cx - dx, cy - dy)
    cr.line_to(cx + dx, cy + dy)
    cr.set_source_rgba(0.22, 0.13, 0.05, 0.9)
    cr.set_line_width(r * 0.28)
    cr.stroke()
    cr.move_to(cx - dx + 0.5, cy - dy + 0.6)
    cr.line_to(cx + dx + 0.5, cy + dy + 0.6)
    cr.set_source_rgba(1, 0.93, 0.75, 0.35)
    cr.set_line_width(r * 0.1)
    cr.stroke()
    cr.restore()
