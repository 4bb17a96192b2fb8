#!/usr/bin/env python3
"""Writes bench/results.md and the scaling plot from one benchmark run.

Input: the benchmark program's JSON output (medians of its repetitions) and
the window harness's JSON lines. Standard library only.
"""
import argparse
import datetime
import json
import math
import platform
import statistics


# ---------------------------------------------------------------------------
# Input

def load_bench(path):
    """run name -> entry (the median of the repetitions, or the single run)."""
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        runs[b.get("run_name", b["name"])] = b
    return data["context"], runs


def ns(entry):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def load_window(path):
    rows = {}
    try:
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line.startswith("{"):
                    r = json.loads(line)
                    rows.setdefault(r["mode"], []).append(r)
    except FileNotFoundError:
        pass
    return rows


def cpu_facts():
    model, flags = platform.processor() or "unknown", []
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                key = key.strip()
                if key == "model name":
                    model = value.strip()
                elif key == "flags" and not flags:
                    flags = value.split()
    except OSError:
        pass
    return model, flags


# ---------------------------------------------------------------------------
# Formatting

def fmt_ns(v):
    if v is None:
        return "n/a"
    if v >= 1e6:
        return f"{v / 1e6:.2f} ms"
    if v >= 1e3:
        return f"{v / 1e3:.2f} µs"
    return f"{v:.0f} ns"


def ratio(a, b):
    return a / b if a is not None and b else None


def fmt_ratio(v):
    return "n/a" if v is None else f"{v:.2f}"


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join(" --- " for _ in header) + "|"]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


def verdict(ok):
    return "**reached**" if ok else "**missed**"


# ---------------------------------------------------------------------------
# Sections

BLIT_CASES = [
    ("64x64", "64 × 64 comet, unscaled"),
    ("240x180", "240 × 180 Earth, unscaled"),
    ("240x180_x1.9", "Earth scaled 1.9 (456 × 342)"),
    ("240x180_x0.1", "Earth scaled 0.1 (24 × 18)"),
    ("240x180_mirror_x", "Earth mirrored left–right"),
    ("240x180_mirror_y", "Earth mirrored top–bottom"),
]
PEERS = ["pixman", "qpainter", "qpainter_mirrored_copy", "sdl2_colorkey", "sdl2_colorkey_rle"]


def blit_section(runs):
    lines, goals = [], []
    for case, title in BLIT_CASES:
        get = lambda impl: runs.get(f"blit/{case}/{impl}")
        kit, floor = get("kit"), get("memcpy")
        if not kit or not floor:
            continue
        kit_ns, floor_ns = ns(kit), ns(floor)
        rows = []
        fastest = None
        for impl in ["kit", "memcpy"] + PEERS:
            e = get(impl)
            if not e:
                continue
            if e.get("error_occurred"):
                rows.append([impl, "error", "", "", e.get("error_message", "")])
                continue
            t = ns(e)
            if impl in PEERS and (fastest is None or t < fastest[1]):
                fastest = (impl, t)
            rows.append([impl, fmt_ns(t), fmt_ratio(t / floor_ns),
                         "" if impl == "kit" else fmt_ratio(t / kit_ns), e.get("label", "")])
        lines.append(f"#### {title}\n")
        lines.append(table(["implementation", "time per call", "× memcpy", "× kit (peer ÷ kit)", "pixel check"], rows))
        if "mirror" in case:
            lines.append("\nSDL2's surface blits cannot mirror, so SDL2 has no row here.")
        lines.append("")
        unscaled = case in ("64x64", "240x180")
        if unscaled:
            rle = get("sdl2_colorkey_rle")
            rle_ns = ns(rle) if rle and not rle.get("error_occurred") else None
            ok = kit_ns <= floor_ns and (rle_ns is None or kit_ns <= rle_ns)
            goals.append([f"unscaled blit {case}: ≤ 1 × memcpy and ≤ SDL2 RLE colour key",
                          f"{kit_ns / floor_ns:.2f} × memcpy; SDL2 RLE ÷ kit = {fmt_ratio(ratio(rle_ns, kit_ns))}",
                          verdict(ok)])
        else:
            peer_ratio = ratio(fastest[1], kit_ns) if fastest else None
            ok = kit_ns <= 1.5 * floor_ns and (peer_ratio is None or peer_ratio >= 2.0)
            goals.append([f"{case}: ≥ 2 × faster than the fastest peer and ≤ 1.5 × memcpy",
                          f"{kit_ns / floor_ns:.2f} × memcpy; fastest peer {fastest[0] if fastest else 'n/a'} "
                          f"÷ kit = {fmt_ratio(peer_ratio)}", verdict(ok)])
    return "\n".join(lines), goals


MOMENTS = [("calm", "calm orbits (15 s after the start)"),
           ("contact", "comet–Earth contact"),
           ("supernova", "supernova at full growth (16.8 s after it went off)")]


def frame_section(runs):
    rows, goals = [], []
    for m, title in MOMENTS:
        kit, full, floor = (runs.get(f"frame/{m}/{x}") for x in ("kit", "recomposite", "memcpy_floor"))
        if not kit:
            continue
        k, f, fl = ns(kit), ns(full) if full else None, ns(floor) if floor else None
        rows.append([title, fmt_ns(k), fmt_ns(f), fmt_ns(fl), fmt_ratio(ratio(k, fl)), fmt_ratio(ratio(f, k)),
                     f"{kit.get('touched_px', 0):.0f}", f"{kit.get('allocs_per_frame', 0):.3g}"])
        goals.append([f"ORBIX3 frame, {m}: ≤ 1.5 × the memcpy floor of its bytes",
                      f"{fmt_ratio(ratio(k, fl))} × floor", verdict(fl is not None and k <= 1.5 * fl)])
    text = table(["moment", "frame (kit)", "whole stage recomposited", "memcpy floor", "kit ÷ floor",
                  "recomposite ÷ kit", "pixels touched", "allocations per frame"], rows)

    orbit = {x: runs.get(f"orbit/{x}") for x in ("kit", "recomposite", "memcpy_floor")}
    per = {x: (1e9 / e["items_per_second"] if e and e.get("items_per_second") else None) for x, e in orbit.items()}
    if per["kit"]:
        text += "\n\nOne orbit (600 frames, 0.1 s of clock time apart: one turn of comet and Earth):\n\n"
        text += table(["", "time per frame", "÷ kit"], [
            ["kit (incremental)", fmt_ns(per["kit"]), "1.00"],
            ["whole stage recomposited and presented", fmt_ns(per["recomposite"]),
             fmt_ratio(ratio(per["recomposite"], per["kit"]))],
            ["memcpy floor of the kit's rectangles", fmt_ns(per["memcpy_floor"]),
             fmt_ratio(ratio(per["memcpy_floor"], per["kit"]))],
        ])
        orbit_floor_px = orbit["memcpy_floor"].get("touched_px") if orbit["memcpy_floor"] else None
        if orbit_floor_px:
            text += f"\n\nOn average a frame of the orbit touches {orbit_floor_px:.0f} pixels (erase, blit and present)."
        goals.append(["ORBIX3 over one orbit: ≥ 2 × cheaper than recompositing the whole stage",
                      f"recomposite ÷ kit = {fmt_ratio(ratio(per['recomposite'], per['kit']))}; "
                      f"kit ÷ floor = {fmt_ratio(ratio(per['kit'], per['memcpy_floor']))}",
                      verdict(per["recomposite"] is not None and per["recomposite"] >= 2 * per["kit"])])
    return text, goals


def scaling_data(runs):
    data = {}
    for name, e in runs.items():
        parts = name.split("/")
        if len(parts) == 3 and parts[0] == "scale" and not e.get("error_occurred"):
            n = int(parts[2])
            data.setdefault(n, {})[parts[1]] = e
    return dict(sorted(data.items()))


def linear_fit(xs, ys):
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    slope = sxy / sxx if sxx else 0.0
    icept = my - slope * mx
    ss_tot = sum((y - my) ** 2 for y in ys)
    ss_res = sum((y - (icept + slope * x)) ** 2 for x, y in zip(xs, ys))
    return slope, icept, (1 - ss_res / ss_tot) if ss_tot else 1.0


def scaling_section(runs, plot_name):
    data = scaling_data(runs)
    if not data:
        return "", []
    rows, px, draw = [], [], []
    for n, parts in data.items():
        f, c, d = (ns(parts[k]) if k in parts else None for k in ("frame", "collision", "drawing"))
        drawn = parts.get("drawing", parts.get("frame", {})).get("drawn_px", 0)
        if d is not None and drawn:
            px.append(drawn)
            draw.append(d)
        rows.append([n, fmt_ns(f), fmt_ns(c), fmt_ns(d), f"{drawn:.0f}",
                     f"{d / drawn:.2f}" if d and drawn else "n/a",
                     f"{100 * c / f:.1f} %" if c and f else "n/a",
                     f"{parts['frame'].get('allocs_per_frame', 0):.3g}" if "frame" in parts else "n/a"])
    text = (f"![frame cost against the number of sprites]({plot_name})\n\n" +
            table(["sprites", "frame", "collision pass", "drawing (erase, advance, present)", "pixels drawn",
                   "drawing ns per pixel", "collision share of the frame", "allocations per frame"], rows))
    goals = []
    if len(px) >= 3:
        slope, icept, r2 = linear_fit(px, draw)
        text += (f"\n\nDrawing time against pixels drawn, least squares: {slope:.3f} ns per pixel plus "
                 f"{icept / 1e3:.2f} µs, R² = {r2:.4f}.")
        goals.append(["frame cost linear in drawn pixels", f"R² = {r2:.4f} ({slope:.3f} ns per pixel)",
                      verdict(r2 >= 0.98)])
    last = data[max(data)]
    if "collision" in last and "frame" in last:
        share = ns(last["collision"]) / ns(last["frame"])
        goals.append([f"collision pass small beside the drawing with {max(data)} colliding sprites",
                      f"{100 * share:.1f} % of the frame", verdict(share <= 0.25)])
    return text, goals


def plot_svg(runs, path):
    data = scaling_data(runs)
    if not data:
        return
    series = [("frame", "whole frame", "#1f77b4"), ("drawing", "drawing", "#2ca02c"),
              ("collision", "collision pass", "#d62728")]
    w, h, ml, mr, mt, mb = 720, 420, 70, 20, 30, 50
    xmax = max(data)
    ymax = max(ns(p[k]) for p in data.values() for k, _, _ in series if k in p) / 1e3
    step = 10 ** math.floor(math.log10(ymax)) if ymax > 0 else 1
    for m in (1, 2, 5, 10):
        if ymax / (m * step) <= 8:
            step *= m
            break
    ytop = math.ceil(ymax / step) * step
    X = lambda x: ml + (w - ml - mr) * x / xmax
    Y = lambda y: h - mb - (h - mt - mb) * y / ytop
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{w}" height="{h}" fill="white"/>',
           f'<text x="{w / 2}" y="18" text-anchor="middle" font-size="14">'
           'Frame cost against the number of colliding sprites (32 × 32 each)</text>']
    y = 0.0
    while y <= ytop + 1e-9:
        out.append(f'<line x1="{ml}" y1="{Y(y):.1f}" x2="{w - mr}" y2="{Y(y):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{ml - 6}" y="{Y(y) + 4:.1f}" text-anchor="end">{y:g}</text>')
        y += step
    for x in range(0, xmax + 1, 10):
        out.append(f'<line x1="{X(x):.1f}" y1="{h - mb}" x2="{X(x):.1f}" y2="{h - mb + 5}" stroke="black"/>')
        out.append(f'<text x="{X(x):.1f}" y="{h - mb + 18}" text-anchor="middle">{x}</text>')
    out.append(f'<line x1="{ml}" y1="{h - mb}" x2="{w - mr}" y2="{h - mb}" stroke="black"/>')
    out.append(f'<line x1="{ml}" y1="{mt}" x2="{ml}" y2="{h - mb}" stroke="black"/>')
    out.append(f'<text x="{(ml + w - mr) / 2}" y="{h - 12}" text-anchor="middle">sprites on the stage</text>')
    out.append(f'<text x="18" y="{(mt + h - mb) / 2}" text-anchor="middle" '
               f'transform="rotate(-90 18 {(mt + h - mb) / 2})">µs per frame</text>')
    for i, (key, label, colour) in enumerate(series):
        pts = [(n, ns(p[key]) / 1e3) for n, p in data.items() if key in p]
        out.append('<polyline fill="none" stroke="{}" stroke-width="2" points="{}"/>'.format(
            colour, " ".join(f"{X(n):.1f},{Y(v):.1f}" for n, v in pts)))
        out += [f'<circle cx="{X(n):.1f}" cy="{Y(v):.1f}" r="3" fill="{colour}"/>' for n, v in pts]
        ly = mt + 10 + 18 * i
        out.append(f'<line x1="{ml + 15}" y1="{ly}" x2="{ml + 40}" y2="{ly}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{ml + 46}" y="{ly + 4}">{label}</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def allocation_section(runs):
    rows, total = [], 0.0
    for name, e in sorted(runs.items()):
        if "allocs_per_frame" in e and not e.get("error_occurred"):
            v = e["allocs_per_frame"]
            total = max(total, v)
            rows.append([name, f"{v:.3g}"])
        elif name.endswith("/kit") and name.startswith("blit/") and "allocs" in e:
            total = max(total, e["allocs"])
            rows.append([name + " (per call)", f"{e['allocs']:.3g}"])
    text = ("Counted by a replacement of the global operator new in the benchmark program, in steady state "
            "(after the scene has run; the orbit after one warm-up orbit). C allocations inside the peers' "
            "libraries are not counted; the kit and the desktop layer allocate only through operator new.\n\n")
    text += table(["benchmark", "heap allocations per frame"], rows)
    return text, [["zero allocations per frame", f"largest figure {total:.3g}", verdict(total == 0)]]


def window_section(window):
    if not window:
        return "Not measured in this run (no Qt host in the build, or no Xvfb).", []
    med = lambda mode, key: statistics.median(r[key] for r in window[mode]) if mode in window else None
    empty, orbix, paused = med("empty", "idle_per_sec"), med("orbix3", "idle_per_sec"), med("paused", "cpu_percent")
    fps = med("orbix3", "BgrFramesPerSec")
    rows = [["empty application (idle handler keeps Done false)", f"{empty:,.0f}" if empty else "n/a", ""],
            ["ORBIX3 animating", f"{orbix:,.0f}" if orbix else "n/a",
             f"{100 * orbix / empty:.1f} % of the empty loop" if orbix and empty else ""],
            ["ORBIX3 BgrFramesPerSec", f"{fps:,.1f}" if fps is not None else "n/a", ""],
            ["ORBIX3 paused (BgrRunning false): CPU", f"{paused:.2f} %" if paused is not None else "n/a", ""]]
    text = ("The Qt host on Xvfb, three runs of five seconds each (medians), the same host and window system "
            "for both programs.\n\n" + table(["", "idle passes per second", ""], rows))
    goals = []
    if orbix and empty:
        goals.append(["real window: idle rate ≥ 80 % of the empty Qt loop", f"{100 * orbix / empty:.1f} %",
                      verdict(orbix >= 0.8 * empty)])
    return text, goals


# ---------------------------------------------------------------------------

NOTES = """## What changed in the inner loops

Measured before the change in the same harness (one run on this machine):
the two-pass blit (AND pass, then OR pass, each a full read and write of the
destination) took 2.03 µs (64 × 64), 15.5 µs (240 × 180), 173 µs (× 1.9),
0.81 µs (× 0.1), 45.7 µs (mirrored left–right) and 18.2 µs (mirrored
top–bottom).

- **One pass** (`desk::SpriteBlt`, `TCanvas::SpriteDraw`, used by
  `TZynSpriteBgr::BlitSprite` when it has both bitmaps): destination :=
  (destination AND mask) OR image with mask and image sampled alike, so the
  destination is read and written once instead of twice.
- **Opaque runs** (`desk::IndexSpriteRuns`, called by the sprite when it
  builds its image and mask): per row, the runs where the mask is black. The
  index exists only for a pair that qualifies (mask only black and white,
  image black under white) and is shared by the two bitmaps; any write to
  either (a pixel, a fill, a draw, a resize, a load, any mutable access to the
  pixels) drops it, and every other pair takes the general kernels. The index
  also keeps the image's opaque pixels packed run after run, like an RLE
  colour key. Unscaled rows of one or two runs copy only those pixels (a
  reversed copy when mirrored), from the packed stream; rows of more runs
  combine the span from their first to their last opaque pixel. The result is the reference's pixel for pixel
  (tests/platform/SpriteBltTest.cpp compares every path with two passes of
  `StretchBltReference`, also after each kind of write).
- **Scaled rows**: each source row is expanded once through the column table
  into a row buffer and reused by every destination row that samples it; the
  expansion takes 8 destination pixels with one load and one permute where 8
  neighbouring columns suffice, two loads, two permutes and a blend where 16
  do (reductions down to about one half), and single loads only below that
  (no gathers); rows of few runs expand and copy only the image's runs. The
  next source row is prefetched.
- **Run copies** in the AVX2 walks are 32-byte moves with aligned stores and
  overlapping or masked ends: a row's run is a few hundred bytes, where the
  set-up of a library memcpy call weighs as much as the copy.
- **Rows mirrored top to bottom** are walked from the bottom, so that the
  source is read in rising addresses. In this benchmark, which repeats one
  blit, a walk that starts at the bottom also starts on the rows the previous
  call left in the cache; walking the plain case from the bottom as well cut
  it from about 5.2 to 4.4 µs in a probe, an effect of the repetition rather
  than of the kernel, so the plain case is left top down.
- **No division per row or column**: rows and columns are walked with a
  quotient and remainder instead of one 64-bit division per sample.
- **Source copies** (erase and present, `SRCCOPY`) copy rows with memcpy.
- **Portable baseline**: the library is built for plain x86-64; the 32-bit
  sprite walks are compiled a second time for AVX2 and chosen at run time
  (`__builtin_cpu_supports`), not with `-march=native`.

The kit's sampling rule, also the desktop layer's: destination column i of a
copy DW wide from a source SW wide samples source column
floor((i + 0.5) × SW / DW) (rows likewise), counted from the far edge along a
mirrored axis. pixman, QPainter and SDL2 each round differently at exact
halves, so for the scaled cases each peer is checked against its own sampling
(probed with a picture whose pixels encode their coordinates) and the number
of columns and rows where it differs from the kit's rule is given.
"""

REASONS = """## Where a goal is missed, and why

- **Small and strongly reduced sprites** (64 × 64 comet, Earth × 0.1): the
  fixed cost of a call (clipping, the walks, one pass over the row list) and
  per-row work weigh more than the pixels. The comet has 194 opaque runs of
  about 6 pixels on 64 rows, so most of its rows combine mask and image over
  their span instead of copying. At × 0.1 each of the 432 destination pixels
  samples a different cache line of the picture: the work is in the sampled
  source lines, which the memcpy floor of the 1.7 KB destination does not
  count; every peer reads those lines too.
- **Scaled enlargements** are bound by writing the enlarged pixels plus
  expanding each source row; the memcpy floor writes the same bytes but reads
  a flat source.
- **ORBIX3 frames** where the Earth or the comet is scaled (almost always:
  their scales follow the orbit) inherit the scaled blit's ratio to memcpy;
  erase and present are memcpy and at the floor. Against recompositing the
  whole stage, the incremental frame saves the unchanged background, but the
  Earth alone covers up to 400 × 342 of the 400 × 400 stage at the bottom of
  its circle, so the saving over an orbit is smaller than on a stage of small
  sprites.
- **The real window**: after every frame the host repaints the stage through
  Qt and the X server; in a profile of ORBIX3 under Xvfb the kit's frame is
  about a tenth of an idle pass and the kernel (X socket, futexes), Qt's
  painting and xcb take most of the rest, while the empty loop's pass does
  none of this. The stage's `BgrFramesPerSec` reads 0 at these rates: its
  window of 100 calls closes in well under a second, and a window shorter
  than one second never sets the figure (see the report to the lead).
- **The collision pass** tests every pair, N(N − 1)/2 of them (4950 at 100
  sprites), and each test asks both sprites for their position (`PosAt`), so
  it grows with the square of N while the drawing grows with the pixels; at
  100 sprites it costs about as much as drawing a hundred 32 × 32 sprites.
- **Linearity**: the drawing's cost per pixel rises with N because the
  rectangles of many sprites spread over the whole stage's three 640 KB
  surfaces, which no longer fit the 512 KB L2 cache; a few sprites stay in it.
- Figures move by some percent between runs on this shared machine (see the
  load average above); each is the median of three repetitions.
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--window", required=True)
    ap.add_argument("--compiler", default="unknown")
    ap.add_argument("--out", required=True)
    ap.add_argument("--plot", required=True)
    a = ap.parse_args()

    context, runs = load_bench(a.bench)
    window = load_window(a.window)
    model, flags = cpu_facts()
    simd = [f for f in flags if f in ("sse2", "ssse3", "sse4_1", "sse4_2", "avx", "avx2", "fma", "bmi2",
                                      "avx512f", "avx512bw", "avx512vl")]
    plot_name = a.plot.split("/")[-1]
    plot_svg(runs, a.plot)

    blits, g1 = blit_section(runs)
    frames, g2 = frame_section(runs)
    scaling, g3 = scaling_section(runs, plot_name)
    allocs, g4 = allocation_section(runs)
    win, g5 = window_section(window)

    caches = ", ".join(f"L{c['level']} {c['type'].lower()} {c['size'] // 1024} KiB" for c in context.get("caches", []))
    doc = [
        "# Benchmark results",
        "",
        "Written by `bash scripts/bench.sh` (the build's `bench` target runs `bench/run.sh`, then "
        "`bench/report.py`); do not edit by hand. Times are medians of three repetitions run in random "
        "order (Google Benchmark, wall time).",
        "",
        "## Machine",
        "",
        table(["", ""], [
            ["date", context.get("date", datetime.datetime.now().isoformat())],
            ["CPU", f"{model}, {context.get('num_cpus', '?')} logical CPUs at {context.get('mhz_per_cpu', '?')} MHz"],
            ["SIMD flags", " ".join(simd) or "n/a"],
            ["caches", caches or "n/a"],
            ["load average at the start", ", ".join(f"{x:.2f}" for x in context.get("load_avg", []))],
            ["system", f"{platform.system()} {platform.release()}"],
            ["compiler", a.compiler],
        ]),
        "",
        "## Goals",
        "",
        table(["goal", "measured", ""], g1 + g2 + g3 + g4 + g5),
        "",
        "## 1. The sprite blit beside memcpy and its peers",
        "",
        "The kit's `BlitSprite` (AND with the mask, then OR with the image) on a 512 × 384 destination of "
        "random colours, beside a memcpy of the same destination rows (the physical floor), pixman "
        "(binary-alpha OVER, nearest filter and a transform for scaled and mirrored cases), QPainter::drawImage "
        "on a QImage, and SDL2's colour-key blit (with and without RLE) and scaled blit. Before timing, every "
        "peer's pixels (the 24 colour bits) are compared with the kit's. \"× kit\" above 1 means the peer is "
        "slower than the kit.",
        "",
        blits,
        "## 2. ORBIX3 frames on the headless host",
        "",
        "One frame through the host's idle pass (erase, collision pass, advance, present, rate measurement), "
        "swinging between the moment and 1/100 s later so that the sprites move; beside it the same frame "
        "with the whole 400 × 400 stage restored and presented, and a memcpy of exactly the rectangles the "
        "frame erases, blits and presents.",
        "",
        frames,
        "",
        "## 3. Frame cost against the number of sprites",
        "",
        "N copies of the 32 × 32 sun, all taking part in collisions (a collision procedure that does nothing), "
        "each on its own straight move across the stage; the frame, the collision pass alone and the drawing "
        "alone (EraseAll, AdvanceAll, PresentAll). The plot is made by `bench/report.py` from the benchmark's "
        "JSON output.",
        "",
        scaling,
        "",
        "## 4. Heap allocations on the frame path",
        "",
        allocs,
        "",
        "## 5. The real window",
        "",
        win,
        "",
        NOTES,
        REASONS,
    ]
    with open(a.out, "w") as f:
        f.write("\n".join(doc))


if __name__ == "__main__":
    main()
