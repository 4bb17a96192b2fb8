#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
"""Writes the benchmark report (Markdown) and its scaling plot (SVG) from one
benchmark run.

Input: the benchmark program's JSON output (medians of its repetitions), the
window harness's JSON lines, and the discussion in bench/NOTES.md, whose
sections the report quotes. Standard library only.
"""
import argparse
import datetime
import json
import math
import os
import platform
import re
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
    ("240x180_mirror_x", "Earth mirrored left–right"),
    ("240x180_mirror_y", "Earth mirrored top–bottom"),
    ("240x180_x1.9", "Earth scaled 1.9 (456 × 342)"),
    ("240x180_x0.1", "Earth scaled 0.1 (24 × 18)"),
    ("64x64_x2_mirror_xy", "Comet scaled 2 and mirrored both ways (128 × 128, as ORBIX3 starts)"),
]
PEERS = ["pixman", "qpainter", "qpainter_mirrored_cached", "sdl2_colorkey", "sdl2_colorkey_rle"]
WALKS = ["avx512", "avx2", "portable"]  # widest first
UNREACHABLE = {"packed_floor": "contiguous copy of the opaque pixels (unreachable)",
               "store_floor": "contiguous store of the written pixels (unreachable)"}


def ok_time(e):
    return ns(e) if e and not e.get("error_occurred") else None


def goal(gid, text, measured, ok, distance=None, why=None):
    """A goals row; `distance` says how far a missed goal is, `why` adds
    measured figures to the reason given for a miss."""
    if not ok and distance:
        measured += f"; distance: {distance}"
    return {"id": gid, "goal": text, "measured": measured, "ok": ok, "why": why}


def beyond(value, limit):
    """How far a time ratio that must stay at most `limit` is above it."""
    return None if value is None else f"the kit needs {value / limit:.3f} × less time ({value:.3f} against ≤ {limit:g})"


def short_of(value, want):
    """How far a speed ratio that must reach `want` falls short."""
    return None if value is None else f"the kit needs {want / value:.3f} × less time ({value:.3f} against ≥ {want:g})"


def speed_and_floor(faster, want, kf, limit):
    """A goal of two parts: a speed ratio of at least `want` (none when `want`
    is None) and a time ratio to a floor of at most `limit`. Returns whether
    both hold and the distance."""
    speed_ok = want is None or (faster is not None and faster >= want)
    ok = speed_ok and kf is not None and kf <= limit
    parts = [beyond(kf, limit) if kf is not None and kf > limit else None,
             short_of(faster, want) if want is not None and faster is not None and faster < want else None]
    return ok, "; ".join(d for d in parts if d)


def best_of(runs, prefix):
    """The fastest of the runs whose names start with `prefix`: (name, ns)."""
    found = [(name, ok_time(e)) for name, e in runs.items() if name.startswith(prefix)]
    found = [(n, t) for n, t in found if t is not None]
    return min(found, key=lambda f: f[1]) if found else (None, None)


def walks_in(runs):
    """The sets of sprite walks the run measured, widest first."""
    return [w for w in WALKS if any(n.startswith("blit/") and n.endswith(f"/kit_{w}") for n in runs)]


def judged_on(runs, flags):
    """The walks the goals are judged on (the kit's default) and a sentence
    saying why, when AVX-512 is not among the walks measured."""
    label = (runs.get("blit/64x64/kit") or {}).get("label", "")
    m = re.search(r"; (\w+) walks", label)
    walks = m.group(1) if m else "unknown"
    note = ""
    if "avx512" not in walks_in(runs):
        if "avx512f" not in flags:
            note = "This processor has no AVX-512: the goals are judged on the AVX2 walks."
        else:
            note = ("This processor has AVX-512 but this build has no AVX-512 sprite walks: the goals are judged "
                    "on the AVX2 walks.")
    return walks, note


def blit_section(runs, flags):
    lines, times, floors = [], {}, {}
    walks = walks_in(runs)
    for case, title in BLIT_CASES:
        get = lambda impl: runs.get(f"blit/{case}/{impl}")
        kit = get("kit")
        if not kit:
            continue
        layout_name, layout = best_of(runs, f"blit/{case}/layout_floor_")
        tile_name, tile = best_of(runs, f"blit/{case}/tile_floor_")
        floors[case] = {"layout": layout, "tile": tile, "layout_name": layout_name, "tile_name": tile_name}
        kit_ns = ok_time(kit)
        impls = (["kit"] + [f"kit_{w}" for w in walks] +
                 sorted(n.split("/")[-1] for n in runs if n.startswith(f"blit/{case}/layout_floor_")) +
                 sorted(n.split("/")[-1] for n in runs if n.startswith(f"blit/{case}/tile_floor_")) +
                 ["memcpy", "packed_floor", "store_floor"] + PEERS)
        rows = []
        for impl in impls:
            e = get(impl)
            if not e:
                continue
            if e.get("error_occurred"):
                rows.append([impl, "error", "", "", "", e.get("error_message", "")])
                continue
            t = ns(e)
            times[(case, impl)] = t
            label = e.get("label", "")
            if impl.startswith("layout_floor_"):
                label = f"{e.get('runs', 0):.0f} runs, {e.get('written_px', 0):.0f} pixels: the kit's bytes"
            elif impl.startswith("tile_floor_"):
                label = f"{e.get('tiles', 0):.0f} tiles: the kit's bytes"
            elif impl in UNREACHABLE:
                label = UNREACHABLE[impl]
            elif impl == "memcpy":
                label = f"{e.get('bytes', 0) / 4:.0f} pixels (the box's rows)"
            best = " (best)" if f"blit/{case}/{impl}" in (layout_name, tile_name) else ""
            rows.append([impl + best, fmt_ns(t), fmt_ratio(ratio(t, layout)), fmt_ratio(ratio(t, tile)),
                         "" if impl.startswith("kit") else fmt_ratio(ratio(t, kit_ns)), label])
        lines.append(f"#### {title}\n")
        lines.append(table(["implementation", "time per call", "× layout floor", "× tile floor",
                            "× kit (÷ kit)", "check"], rows))
        if "mirror" in case:
            lines.append("\nSDL2's surface blits cannot mirror, so SDL2 has no row here.")
        lines.append("")

    # The kit on each set of walks against its floor, side by side.
    rows = []
    for case, title in BLIT_CASES:
        f = floors.get(case)
        if not f:
            continue
        best = min(v for v in (f["layout"], f["tile"]) if v is not None) if f["layout"] else None
        rows.append([title, fmt_ns(f["layout"]), fmt_ns(f["tile"])] +
                    [fmt_ratio(ratio(times.get((case, f"kit_{w}")), best)) for w in walks])
    walks_table = table(["case", "layout floor (best copy)", "tile floor (best write)"] +
                        [f"kit_{w} ÷ best floor" for w in walks], rows)

    goals = []
    t = lambda case, impl: times.get((case, impl))

    def per_walks(case, floor):
        return ", ".join(f"{w} {fmt_ratio(ratio(t(case, f'kit_{w}'), floor))}" for w in walks)

    def blit_goal(gid, case, text, limit, peer=None, want=None, with_tiles=False):
        k, f = t(case, "kit"), floors.get(case)
        if k is None or not f:
            return
        floor = min(v for v in (f["layout"], f["tile"]) if v is not None) if with_tiles else f["layout"]
        kf = ratio(k, floor)
        faster = ratio(t(case, peer), k) if peer else None
        ok, dist = speed_and_floor(faster, want, kf, limit)
        which = "the better of its layout and tile floors" if with_tiles else "layout floor"
        measured = f"kit ÷ {which} = {fmt_ratio(kf)} ({fmt_ns(k)} against {fmt_ns(floor)}; per walks: " \
                   f"{per_walks(case, floor)})"
        if peer:
            measured += f"; {PEER_TITLES[peer]} ÷ kit = {fmt_ratio(faster)} ({fmt_ns(t(case, peer))})"
        goals.append(goal(gid, text, measured, ok, dist))

    blit_goal("comet", "64x64", "≤ 1.3× the better of its layout and tile floors, and ≥ 3× faster than SDL2's "
              "RLE colour key", 1.3, "sdl2_colorkey_rle", 3.0, with_tiles=True)
    blit_goal("earth", "240x180", "≤ 1.07× its layout floor, and ≥ 1.2× faster than SDL2's RLE colour key", 1.07,
              "sdl2_colorkey_rle", 1.2)
    blit_goal("mirrored-x", "240x180_mirror_x", "≤ 1.07× the layout floor", 1.07)
    blit_goal("mirrored-y", "240x180_mirror_y", "≤ 1.07× the layout floor", 1.07)
    blit_goal("scaled-1.9", "240x180_x1.9", "≤ 1.5× the layout floor, and ≥ 10× faster than QPainter", 1.5,
              "qpainter", 10.0)
    blit_goal("scaled-0.1", "240x180_x0.1", "≤ 3× the layout floor, and ≥ 2.6× faster than QPainter", 3.0,
              "qpainter", 2.6)
    blit_goal("comet-x2-mirrored", "64x64_x2_mirror_xy", "≤ 2× the layout floor", 2.0)
    return "\n".join(lines), walks_table, goals


PEER_TITLES = {"sdl2_colorkey_rle": "SDL2 RLE", "qpainter": "QPainter"}


MOMENTS = [("calm", "calm orbits (15 s after the start)"),
           ("contact", "comet–Earth contact"),
           ("supernova", "supernova at full growth (16.8 s after it went off)")]


def frame_section(runs):
    rows = []
    for m, title in MOMENTS:
        kit, full, floor = (runs.get(f"frame/{m}/{x}") for x in ("kit", "recomposite", "floor"))
        if not kit:
            continue
        k, f, fl = ns(kit), ok_time(full), ok_time(floor)
        rows.append([title, fmt_ns(k), fmt_ns(f), fmt_ns(fl), fmt_ratio(ratio(k, fl)), fmt_ratio(ratio(f, k)),
                     f"{kit.get('touched_px', 0):.0f}", f"{floor.get('blit_opaque_px', 0):.0f}" if floor else "n/a",
                     f"{kit.get('allocs_per_frame', 0):.3g}"])
    text = table(["moment", "frame (kit)", "whole stage recomposited", "floor", "kit ÷ floor",
                  "recomposite ÷ kit", "pixels erased, blitted and presented", "of them blitted opaque",
                  "allocations per frame"], rows)

    goals = []
    orbit = {x: runs.get(f"orbit/{x}") for x in ("kit", "recomposite", "copies", "copies_floor")}
    floor_name, _ = best_of(runs, "orbit/floor_")
    orbit["floor"] = runs.get(floor_name) if floor_name else None
    per = {x: (1e9 / e["items_per_second"] if e and e.get("items_per_second") else None) for x, e in orbit.items()}
    why = None
    if per["kit"]:
        text += "\n\nOne orbit (600 frames, 0.1 s of clock time apart: one turn of comet and Earth):\n\n"
        rows = [
            ["kit (incremental)", fmt_ns(per["kit"]), "1.00"],
            ["whole stage recomposited and presented", fmt_ns(per["recomposite"]),
             fmt_ratio(ratio(per["recomposite"], per["kit"]))],
            [f"the frame's floor (layout floors of its blits, run copy "
             f"{floor_name.split('floor_')[-1] if floor_name else 'n/a'}; rows of the rectangles)",
             fmt_ns(per["floor"]), fmt_ratio(ratio(per["floor"], per["kit"]))],
        ]
        if per["copies"] and per["copies_floor"]:
            rows += [
                ["the kit's erase and present copies alone", fmt_ns(per["copies"]),
                 fmt_ratio(ratio(per["copies"], per["kit"]))],
                ["floor of those copies (the rectangles' rows)", fmt_ns(per["copies_floor"]),
                 fmt_ratio(ratio(per["copies_floor"], per["kit"]))],
            ]
        text += table(["", "time per frame", "÷ kit"], rows)
        if per["copies"] and per["copies_floor"] and per["floor"] and per["recomposite"]:
            c, rest = per["copies"], per["kit"] - per["copies"]
            blit_floor = per["floor"] - per["copies_floor"]
            text += ("\n\nThe copies alone are the stage's own `EraseRect` and `PresentRects` handed the rectangles "
                     "that the orbit's frames handed them, without the blits, the motion and the collision pass; "
                     f"they take {fmt_ns(c)} of the frame ({fmt_ratio(ratio(c, per['copies_floor']))} × their floor). "
                     f"The rest of the frame, {fmt_ns(rest)}, is the blits with the sprites' motion, the collision "
                     "pass and the bookkeeping, against the layout floors of the blits of "
                     f"{fmt_ns(blit_floor)} ({fmt_ratio(ratio(rest, blit_floor))} ×).")
            # With the copies as they are, what the rest may cost for each half of the goal: recompositing
            # shares the rest (it draws the same sprites), so R - rest is its own whole-stage work.
            for_saving = (per["recomposite"] - rest - 2.5 * c) / 1.5
            for_floor = 1.35 * per["floor"] - c
            def at_most(v):
                below = ", below that floor" if v < blit_floor else ""
                return f"{fmt_ns(v)} or less ({fmt_ratio(ratio(v, blit_floor))} × the blits' layout floors{below})"

            need = [f"recomposite ÷ kit ≥ 2.5 needs the rest at {at_most(for_saving)}" if for_saving > 0 else
                    "recomposite ÷ kit ≥ 2.5 cannot be reached at these copies, however cheap the rest",
                    f"kit ÷ floor ≤ 1.35 needs it at {at_most(for_floor)}" if for_floor > 0 else
                    "kit ÷ floor ≤ 1.35 cannot be reached at these copies"]
            why = (f"In this run the copies take {fmt_ns(c)} ({fmt_ratio(ratio(c, per['copies_floor']))} × "
                   f"their floor) and the rest of the frame {fmt_ns(rest)} against the layout floors of the blits of "
                   f"{fmt_ns(blit_floor)}; with the copies as they are, " + ", and ".join(need) + ".")
        f = orbit["floor"] or {}
        if f.get("touched_px"):
            text += (f"\n\nOn average a frame of the orbit erases {f.get('erase_px', 0):.0f} pixels, presents "
                     f"{f.get('present_px', 0):.0f} and blits rectangles of "
                     f"{f['touched_px'] - f.get('erase_px', 0) - f.get('present_px', 0):.0f} pixels, of which "
                     f"{f.get('blit_opaque_px', 0):.0f} are opaque and written.")
        saving, kf = ratio(per["recomposite"], per["kit"]), ratio(per["kit"], per["floor"])
        ok, dist = speed_and_floor(saving, 2.5, kf, 1.35)
        goals.append(goal("orbit", "≤ 1.35× the frame's floor (layout floors for the blits, rectangles for erase "
                          "and present), and ≥ 2.5× cheaper than recompositing and presenting the whole stage",
                          f"kit ÷ floor = {fmt_ratio(kf)}; recomposite ÷ kit = {fmt_ratio(saving)} "
                          f"({fmt_ns(per['kit'])} per frame against {fmt_ns(per['floor'])} and "
                          f"{fmt_ns(per['recomposite'])})", ok, dist, why))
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
        return ""
    points = []
    for n, parts in data.items():
        d = ok_time(parts.get("drawing"))
        drawn = parts.get("drawing", parts.get("frame", {})).get("drawn_px", 0)
        if d is not None and drawn:
            points.append((n, drawn, d))
    slope, icept, r2 = linear_fit([p[1] for p in points], [p[2] for p in points]) if len(points) >= 3 else (0, 0, 0)
    fitted = {n: icept + slope * px for n, px, _ in points}
    rows = []
    for n, parts in data.items():
        f, c, d = (ok_time(parts.get(k)) for k in ("frame", "collision", "drawing"))
        drawn = parts.get("drawing", parts.get("frame", {})).get("drawn_px", 0)
        residual = f"{(d - fitted[n]) / 1e3:+.2f} µs ({100 * (d - fitted[n]) / d:+.0f} %)" if n in fitted and d else "n/a"
        rows.append([n, fmt_ns(f), fmt_ns(c), fmt_ns(d), f"{drawn:.0f}",
                     f"{d / drawn:.2f}" if d and drawn else "n/a", residual,
                     f"{100 * c / f:.1f} %" if c and f else "n/a",
                     f"{parts['frame'].get('allocs_per_frame', 0):.3g}" if "frame" in parts else "n/a"])
    text = (f"![frame cost against the number of sprites]({plot_name})\n\n" +
            table(["sprites", "frame", "collision pass", "drawing (erase, advance, present)", "pixels drawn",
                   "drawing ns per pixel", "residual of the fit", "collision share of the frame",
                   "allocations per frame"], rows))
    if len(points) >= 3:
        per_px = [d / px for _, px, d in points]
        lo, hi = min(per_px), max(per_px)
        first, last = points[0], points[-1]
        text += (f"\n\nDrawing time against pixels drawn, least squares: {slope:.3f} ns per pixel "
                 f"{'plus' if icept >= 0 else 'minus'} {abs(icept) / 1e3:.2f} µs, R² = {r2:.4f}. "
                 f"The drawing is not proportional to the pixels: its cost per pixel goes from "
                 f"{first[2] / first[1]:.2f} ns with {first[0]} sprite{'s' if first[0] != 1 else ''} to "
                 f"{last[2] / last[1]:.2f} ns with {last[0]} (between {lo:.2f} and {hi:.2f} ns over the range)")
        text += (", so the straight line needs a negative intercept, and its residuals (column above) show where "
                 "the measured cost leaves the line." if icept < 0 else
                 "; the residuals (column above) show where the measured cost leaves the line.")
    return text


def formread_section(runs):
    """Reading form text against the number of components, with a line fitted through the times."""
    points = []
    for name, e in runs.items():
        parts = name.split("/")
        if parts[0] == "formread" and len(parts) >= 2 and not e.get("error_occurred"):
            points.append((int(parts[1]), ns(e), e.get("bytes", 0)))
    points.sort()
    if not points:
        return ""
    slope, icept, r2 = linear_fit([p[0] for p in points], [p[1] for p in points]) if len(points) >= 3 else (0, 0, 0)
    rows = [[f"{n:,}", fmt_ns(t), f"{t / n:.0f} ns", f"{b / 1e6:.2f} MB",
             f"{100 * (t - (icept + slope * n)) / t:+.1f} %" if len(points) >= 3 else "n/a"] for n, t, b in points]
    text = table(["components", "read", "per component", "text", "residual of the fit"], rows)
    if len(points) >= 2:
        (n0, t0, _), (n1, t1, _) = points[0], points[-1]
        exponent = math.log(t1 / t0) / math.log(n1 / n0)
        text += (f"\n\nTime against components, least squares: {slope:.0f} ns per component "
                 f"{'plus' if icept >= 0 else 'minus'} {abs(icept) / 1e6:.2f} ms, R² = {r2:.4f}; "
                 f"from {n0:,} to {n1:,} components the time grows as n^{exponent:.2f} (1 is linear, 2 quadratic).")
    return text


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
    return text, [goal("allocations", "0 per frame", f"largest figure over {len(rows)} benchmarks: {total:.3g}",
                       bool(rows) and total == 0, f"{total:.3g} per frame")]


KIT, FAIR = ("orbix3", "", ""), ("fair", "", "")
KIT_ONE, FAIR_ONE = ("orbix3", "", "one-cpu"), ("fair", "", "one-cpu")
WINDOW_MODES = [
    (FAIR, "the fair peer: the bare Qt program, spending the headless frame's time on each pass"),
    (("bare", "", ""), "bare Qt program painting the same regions, pass by pass"),
    (KIT, "ORBIX3, the default continuous loop"),
    (FAIR_ONE, "the fair peer, program and X server on one CPU"),
    (("bare", "", "one-cpu"), "bare Qt program, program and X server on one CPU"),
    (KIT_ONE, "ORBIX3, continuous loop, program and X server on one CPU"),
    (("orbix3", "display", ""), "ORBIX3, ZYN_FRAME_PACING=display"),
    (("hidden", "", ""), "ORBIX3 with its window hidden, continuous loop"),
    (("hidden", "display", ""), "ORBIX3 with its window hidden, ZYN_FRAME_PACING=display"),
    (("paused", "", ""), "ORBIX3 paused (BgrRunning false)"),
    (("empty", "", ""), "empty application (idle handler keeps Done false)"),
]


def per_pass(rs, field):
    """The median over runs of the CPU time per idle pass (µs) that `field` (% of a core) gives."""
    vs = [r[field] * 1e4 * r["wall_seconds"] / r["idle_passes"] for r in rs
          if field in r and r.get("idle_passes") and "wall_seconds" in r]
    return statistics.median(vs) if vs else None


def window_section(window):
    if not window:
        return "Not measured in this run (no Qt host in the build, or no Xvfb).", []
    groups = {}
    for mode, rs in window.items():
        for r in rs:
            groups.setdefault((mode, r.get("pacing", ""), r.get("placement", "")), []).append(r)
    med = lambda key, field: (statistics.median(r[field] for r in groups[key] if field in r)
                              if key in groups and any(field in r for r in groups[key]) else None)
    num = lambda v, f="{:,.0f}": "n/a" if v is None else f.format(v)
    rows = []
    for key, title in WINDOW_MODES:
        if key not in groups:
            continue
        own, xs = med(key, "cpu_percent"), med(key, "xserver_cpu_percent")
        both = own + xs if own is not None and xs is not None else None
        rows.append([title, num(med(key, "idle_per_sec")), num(med(key, "paints_per_sec")),
                     num(own, "{:.1f} %"), num(xs, "{:.1f} %"), num(both, "{:.1f} %"),
                     num(per_pass(groups[key], "cpu_percent"), "{:.1f} µs"),
                     num(per_pass(groups[key], "xserver_cpu_percent"), "{:.1f} µs")])
    runs = max(len(v) for v in groups.values())
    refresh = med(("orbix3", "display", ""), "refresh_hz")
    text = (f"The Qt host on Xvfb (a 1024 × 768 × 24 screen, one server per run, reporting a refresh of "
            f"{num(refresh, '{:.0f}')} Hz), {runs} run{'s' if runs != 1 else ''} of each (medians), five seconds measured (ten with "
            "pacing); CPU time of the program (CLOCK_PROCESS_CPUTIME_ID) and of the X server (utime + stime "
            "from /proc/PID/stat) over the measured wall time, in % of one core, and per idle pass (the median "
            "of the runs' CPU time divided by their passes).\n\n" +
            table(["", "idle passes per second", "stage paints per second", "program CPU", "X server CPU",
                   "together", "program CPU per pass", "X server CPU per pass"], rows))
    fps_default, fps_paced = med(KIT, "BgrFramesPerSec"), med(("orbix3", "display", ""), "BgrFramesPerSec")
    if fps_default is not None:
        text += (f"\n\nThe stage's own `BgrFramesPerSec` at the end of the run: {num(fps_default, '{:,.1f}')} with the "
                 f"continuous loop, {num(fps_paced, '{:,.1f}')} paced.")
    for kit, fair, where in ((KIT, FAIR, "Each on a CPU of its own"), (KIT_ONE, FAIR_ONE, "On one CPU")):
        work = med(fair, "work_ns")
        kit_pass, fair_pass = per_pass(groups.get(kit, []), "cpu_percent"), per_pass(groups.get(fair, []), "cpu_percent")
        if work is None or kit_pass is None or fair_pass is None:
            continue
        text += (f"\n\n{where}: the headless frame of the fair peer {work / 1000:.2f} µs a pass (median); the host's "
                 f"own CPU per pass (the kit's CPU per pass less that frame) {kit_pass - work / 1000:.1f} µs, "
                 f"against bare Qt's {fair_pass - work / 1000:.1f} µs in the fair peer (its CPU per pass less its "
                 "busy wait).")
    text += "\n\n" + load_notes()[0].get("The window host's own cost", "")
    goals = []
    # Each round runs the kit and the fair peer once, one after the other: the
    # i-th run of each is a pair measured side by side, and the median of the
    # pairs' ratios leaves out a change of load that falls on one run.
    shares = []
    for kit, fair, name in ((KIT, FAIR, "each on a CPU of its own"), (KIT_ONE, FAIR_ONE, "on one CPU")):
        pairs = [k["idle_per_sec"] / f["idle_per_sec"] for k, f in zip(groups.get(kit, []), groups.get(fair, []))
                 if k.get("idle_per_sec") and f.get("idle_per_sec")]
        if pairs:
            shares.append((statistics.median(pairs), len(pairs), med(kit, "idle_per_sec"), med(fair, "idle_per_sec"),
                           name))
    if shares:
        worst = min(share for share, *_ in shares)
        goals.append(goal("window-host", "the continuous loop reaches ≥ 95 % of the pass rate of the fair peer (a "
                          "bare Qt program that paints the same rectangles and spends the headless frame's time on "
                          "each pass), measured side by side, with the program and the X server each on a CPU of "
                          "its own and on one CPU",
                          "; ".join(f"{100 * share:.1f} % {name} (the median of {n} rounds' ratios; medians {k:,.0f} "
                                    f"against {f:,.0f} passes per second)" for share, n, k, f, name in shares),
                          worst >= 0.95, f"{100 * (0.95 - worst):.1f} points of the fair peer's rate"))
    key = ("orbix3", "display", "")
    if key in groups:
        own, xs = med(key, "cpu_percent"), med(key, "xserver_cpu_percent")
        passes, paints = med(key, "idle_per_sec"), med(key, "paints_per_sec")
        both = own + xs if own is not None and xs is not None else None
        at_refresh = passes is not None and refresh and abs(passes - refresh) <= 0.1 * refresh
        presented = passes is not None and paints is not None and paints >= 0.98 * passes
        ok = both is not None and both <= 5.0 and at_refresh and presented
        goals.append(goal("window-paced", "as round 2: ≤ 5 % of a core for program and X server at the display's "
                          "refresh, every frame presented",
                          f"{num(own, '{:.1f}')} % + {num(xs, '{:.1f}')} % = {num(both, '{:.1f}')} % at "
                          f"{num(passes, '{:.1f}')} passes and {num(paints, '{:.1f}')} stage paints per second "
                          f"(refresh {num(refresh, '{:.0f}')} Hz)", ok,
                          f"{both - 5.0:.1f} points" if both is not None and both > 5.0 else
                          "not at the refresh rate or frames not presented"))
    return text, goals


# ---------------------------------------------------------------------------
# The discussion (bench/NOTES.md)

NOTES_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "NOTES.md")


def load_notes(path=NOTES_PATH):
    """Title of each second-level section of the notes -> its text, and goal
    id -> the paragraph under its third-level heading."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    sections, reasons = {}, {}
    for part in re.split(r"^## ", text, flags=re.M)[1:]:
        title, _, body = part.partition("\n")
        sections[title.strip()] = body.strip("\n")
    for gid, body in re.findall(r"^### `([^`]+)`\n(.*?)(?=^##|\Z)", text, flags=re.M | re.S):
        reasons[gid] = paragraph(body)
    return sections, reasons


def paragraph(text):
    """A wrapped paragraph of the notes as one line."""
    return " ".join(line.strip() for line in text.strip().splitlines())


GOAL_ORDER = ["comet", "earth", "mirrored-x", "mirrored-y", "scaled-1.9", "scaled-0.1", "comet-x2-mirrored", "orbit",
              "window-host", "window-paced", "allocations"]


GOAL_TEXTS = {
    "window-host": "the continuous loop reaches ≥ 95 % of the pass rate of the fair peer",
    "window-paced": "as round 2: ≤ 5 % of a core for program and X server at the display's refresh, every frame "
                    "presented",
}


def goals_table(goals):
    by_id = {g["id"]: g for g in goals}
    rows = []
    for gid in GOAL_ORDER:
        g = by_id.get(gid)
        rows.append([f"`{gid}`", g["goal"] if g else GOAL_TEXTS.get(gid, ""),
                     g["measured"] if g else "not measured in this run",
                     verdict(g["ok"]) if g else "**not measured**"])
    return table(["id", "goal", "measured", "verdict"], rows)


def reasons_section(goals, reasons, moves):
    by_id = {g["id"]: g for g in goals}
    lines = ["## Where a goal is missed, and why", ""]
    for gid in GOAL_ORDER:
        g = by_id.get(gid)
        if g and g["ok"]:
            continue
        measured = g["measured"] if g else "not measured in this run"
        why = f" {g['why']}" if g and g.get("why") else ""
        lines.append(f"- `{gid}` ({measured}): {reasons.get(gid, 'no note on this goal')}{why}")
    if len(lines) == 2:
        lines.append("Every goal is reached in this run.")
    lines += ["", moves, ""]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--window")
    ap.add_argument("--compiler", default="unknown")
    ap.add_argument("--out")
    ap.add_argument("--plot")
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--section", choices=["formread"],
                    help="print only this section (from a run of its benchmarks alone) and write nothing")
    a = ap.parse_args()

    context, runs = load_bench(a.bench)
    notes, reasons = load_notes()
    if a.section == "formread":
        print(formread_section(runs))
        return
    if not (a.window and a.out and a.plot):
        ap.error("--window, --out and --plot are needed to write the results")
    window = load_window(a.window)
    model, flags = cpu_facts()
    simd = [f for f in flags if f in ("sse2", "ssse3", "sse4_1", "sse4_2", "avx", "avx2", "fma", "bmi2",
                                      "avx512f", "avx512bw", "avx512vl")]
    plot_name = a.plot.split("/")[-1]
    plot_svg(runs, a.plot)

    blits, walks_table, g1 = blit_section(runs, flags)
    walks, walks_note = judged_on(runs, flags)
    frames, g2 = frame_section(runs)
    scaling = scaling_section(runs, plot_name)
    allocs, g4 = allocation_section(runs)
    win, g5 = window_section(window)
    goals = g1 + g2 + g4 + g5

    caches = ", ".join(f"L{c['level']} {c['type'].lower()} {c['size'] // 1024} KiB" for c in context.get("caches", []))
    doc = [
        "# Benchmark results",
        "",
        "Written by `bash scripts/bench.sh` (the build's `bench` target runs `bench/run.sh`, then "
        "`bench/report.py`); do not edit by hand. Times are medians of the repetitions (see the machine "
        "table), all benchmarks of one run interleaved in random order, so that every ratio compares figures "
        "measured side by side (Google Benchmark, wall time).",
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
            ["repetitions", str(a.repetitions)],
        ]),
        "",
        "## Goals",
        "",
        f"Judged on the kit as a program gets it: the best sprite walks this build has and this processor runs "
        f"(`{walks}` in this run). {walks_note} Every figure of a goal is from this one run; a blit's floor is "
        "the fastest of its layout floor's copies (and, where the goal says so, of its tile floor's writes).",
        "",
        goals_table(goals),
        "",
        "The kit on each set of sprite walks against the best of its floors, side by side in this run:",
        "",
        walks_table,
        "",
        "## 1. The sprite blit beside its floors and its peers",
        "",
        "The kit's `BlitSprite` (AND with the mask, then OR with the image) on a 512 × 384 destination of "
        "random colours: `kit` with the walks a program gets, `kit_<walks>` with each set this machine runs "
        "(`desk::UseSpriteWalks`), each checked byte for byte against the per-pixel reference. Beside it the "
        "floors a blit can reach, which write exactly the kit's bytes (checked before timing): the "
        "**layout floor** copies a prepared list of the runs the blit writes (source offset, destination "
        "offset, length; found by sampling the mask with the kit's rule) from the kit's pixels packed run after "
        "run, with four copies: `memcpy` per run, `avx2` (32-byte moves with an overlapping last move, two "
        "overlapping moves of 16, 8 or 4 bytes below 8 pixels), `avx512` (the same below 16 pixels, 64-byte "
        "moves with an overlapping last move above) and `avx512_masked` (64-byte moves, a masked last move); "
        "for the comet and the comet at 2, the **tile floor** writes each row's span (first to last written "
        "pixel) in whole tiles from the span's start, each with its pixels and lanes prepared: `avx2_blend` "
        "(load, blend with the prepared mask, store), `avx2_maskmov` (`vpmaskmovd`), `avx512_masked8` and "
        "`avx512_masked16` (AVX-512 masked stores of 8 and 16 lanes). The rectangle `memcpy` copies the box's "
        "rows; `packed_floor` and `store_floor`, the floors of earlier rounds, copy or store the written "
        "pixels contiguously, which no blit can do, and are kept for comparison only. The peers: pixman "
        "(binary-alpha OVER, nearest filter and a transform for scaled and mirrored cases), QPainter::drawImage "
        "on a QImage (for the mirrored cases also on a mirrored image made once beforehand, "
        "`qpainter_mirrored_cached`), and SDL2's colour-key blit (with and without RLE) and scaled blit; before "
        "timing, every peer's pixels (the 24 colour bits) are compared with the kit's. \"× kit\" above 1 means "
        "slower than the kit.",
        "",
        "Alignment: every destination surface, the kit's, the floors' and the peers', starts 256 bytes past a "
        "4 KB boundary (the benchmark's operator new places the pixels of a bitmap of the surface's size built "
        "for the purpose, and the place is checked); the floors' packed sources start on a 4 KB boundary. The "
        "sprites' own pictures stay where the allocator puts them.",
        "",
        blits,
        "## 2. ORBIX3 frames on the headless host",
        "",
        "One frame through the host's idle pass (erase, collision pass, advance, present, rate measurement), "
        "swinging between the moment and 1/100 s later so that the sprites move; beside it the same frame "
        "with the whole 400 × 400 stage restored and presented, and the frame's floor: a memcpy of the rows of "
        "the rectangles it erases and presents, and for each of its blits the layout floor of the runs it "
        "writes (those whose sample of the mask is black, clipped to the stage), in buffers 256 bytes past a "
        "page boundary, as the stage's own buffers are placed. The orbit's floor is the fastest of its run "
        "copies; the moments' floors use the widest.",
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
        "## 6. Reading form text against the number of components",
        "",
        "`ReadFormText` of a form of N buttons and labels, each with a place and a caption (the parse and the "
        "reader, the form's creation and destruction left out), on the headless host. " + paragraph(notes["Reading form text: earlier runs"]),
        "",
        formread_section(runs),
        "",
        "## How the kernels work\n\n" + notes["How the kernels work"] + "\n",
        reasons_section(goals, reasons, paragraph(notes["How much the figures move"])),
    ]
    with open(a.out, "w") as f:
        f.write("\n".join(doc))


if __name__ == "__main__":
    main()
