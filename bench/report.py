#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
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
    ("64x64", "64 × 64 comet, unscaled", "packed_floor"),
    ("240x180", "240 × 180 Earth, unscaled", "packed_floor"),
    ("240x180_x1.9", "Earth scaled 1.9 (456 × 342)", "store_floor"),
    ("240x180_x0.1", "Earth scaled 0.1 (24 × 18)", "store_floor"),
    ("240x180_mirror_x", "Earth mirrored left–right", "packed_floor"),
    ("240x180_mirror_y", "Earth mirrored top–bottom", "packed_floor"),
    ("64x64_x2_mirror_xy", "Comet scaled 2 and mirrored both ways (128 × 128, as ORBIX3 starts)", "store_floor"),
]
PEERS = ["pixman", "qpainter", "qpainter_mirrored_cached", "sdl2_colorkey", "sdl2_colorkey_rle"]
FLOOR_NAMES = {"packed_floor": "packed floor", "store_floor": "store floor"}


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
    return None if value is None else f"the kit needs {value / limit:.2f} × less time ({value:.2f} against ≤ {limit:g})"


def short_of(value, want):
    """How far a speed ratio that must reach `want` falls short."""
    return None if value is None else f"the kit needs {want / value:.2f} × less time ({value:.2f} against ≥ {want:g})"


def speed_and_floor(faster, want, kf, limit):
    """A goal of two parts: a speed ratio of at least `want` and a time ratio
    to a floor of at most `limit`. Returns whether both hold and the distance."""
    ok = faster is not None and faster >= want and kf is not None and kf <= limit
    parts = [short_of(faster, want) if faster is not None and faster < want else None,
             beyond(kf, limit) if kf is not None and kf > limit else None]
    return ok, "; ".join(d for d in parts if d)


def blit_section(runs):
    lines, times = [], {}
    for case, title, floor_key in BLIT_CASES:
        get = lambda impl: runs.get(f"blit/{case}/{impl}")
        kit, memcpy, floor = get("kit"), get("memcpy"), get(floor_key)
        if not kit or not memcpy:
            continue
        kit_ns, memcpy_ns, floor_ns = ns(kit), ns(memcpy), ok_time(floor)
        rows = []
        for impl in ["kit", "memcpy", floor_key] + PEERS:
            e = get(impl)
            if not e:
                continue
            if e.get("error_occurred"):
                rows.append([impl, "error", "", "", "", e.get("error_message", "")])
                continue
            t = ns(e)
            times[(case, impl)] = t
            label = e.get("label", "")
            if impl == floor_key:
                label = f"{e.get('opaque_px', 0):.0f} pixels"
            elif impl == "memcpy":
                label = f"{e.get('bytes', 0) / 4:.0f} pixels"
            rows.append([impl, fmt_ns(t), fmt_ratio(t / memcpy_ns), fmt_ratio(ratio(t, floor_ns)),
                         "" if impl == "kit" else fmt_ratio(t / kit_ns), label])
        times[(case, "floor")] = floor_ns
        lines.append(f"#### {title}\n")
        lines.append(table(["implementation", "time per call", "× rectangle memcpy", f"× {FLOOR_NAMES[floor_key]}",
                            "× kit (peer ÷ kit)", "pixel check"], rows))
        if "mirror" in case:
            lines.append("\nSDL2's surface blits cannot mirror, so SDL2 has no row here.")
        lines.append("")

    goals = []
    t = lambda case, impl: times.get((case, impl))
    k, rle, fl = t("64x64", "kit"), t("64x64", "sdl2_colorkey_rle"), t("64x64", "floor")
    if k:
        faster, kf = ratio(rle, k), ratio(k, fl)
        ok, dist = speed_and_floor(faster, 1.4, kf, 1.5)
        goals.append(goal("unscaled-comet", "≥ 1.4× faster than SDL2's RLE colour key and ≤ 1.5× its packed floor",
                          f"SDL2 RLE ÷ kit = {fmt_ratio(faster)}; kit ÷ packed floor = {fmt_ratio(kf)} "
                          f"({fmt_ns(k)} against {fmt_ns(rle)} and {fmt_ns(fl)})", ok, dist))
    k, rle, fl = t("240x180", "kit"), t("240x180", "sdl2_colorkey_rle"), t("240x180", "floor")
    if k:
        kf = ratio(k, fl)
        goals.append(goal("unscaled-earth", "≤ 1.15× its packed floor (and so ahead of SDL2's RLE)",
                          f"kit ÷ packed floor = {fmt_ratio(kf)}; SDL2 RLE ÷ kit = {fmt_ratio(ratio(rle, k))} "
                          f"({fmt_ns(k)} against {fmt_ns(fl)} and {fmt_ns(rle)})",
                          kf is not None and kf <= 1.15, beyond(kf, 1.15)))
    k, fl = t("240x180_x1.9", "kit"), t("240x180_x1.9", "floor")
    if k:
        kf = ratio(k, fl)
        goals.append(goal("scaled-1.9", "≤ 1.6× the store floor of its opaque destination pixels",
                          f"kit ÷ store floor = {fmt_ratio(kf)} ({fmt_ns(k)} against {fmt_ns(fl)})",
                          kf is not None and kf <= 1.6, beyond(kf, 1.6)))
    k, qp = t("240x180_x0.1", "kit"), t("240x180_x0.1", "qpainter")
    if k:
        faster = ratio(qp, k)
        goals.append(goal("scaled-0.1", "≥ 1.5× faster than QPainter",
                          f"QPainter ÷ kit = {fmt_ratio(faster)} ({fmt_ns(k)} against {fmt_ns(qp)})",
                          faster is not None and faster >= 1.5, short_of(faster, 1.5)))
    for case, gid in (("240x180_mirror_x", "mirrored-x"), ("240x180_mirror_y", "mirrored-y")):
        k, qp, fl = t(case, "kit"), t(case, "qpainter_mirrored_cached"), t(case, "floor")
        if not k:
            continue
        faster, kf = ratio(qp, k), ratio(k, fl)
        ok, dist = speed_and_floor(faster, 1.5, kf, 1.2)
        goals.append(goal(gid, "≥ 1.5× faster than QPainter on a cached mirrored image, and ≤ 1.2× the packed floor",
                          f"QPainter (cached mirrored image) ÷ kit = {fmt_ratio(faster)}; kit ÷ packed floor = "
                          f"{fmt_ratio(kf)} ({fmt_ns(k)} against {fmt_ns(qp)} and {fmt_ns(fl)})", ok, dist))
    return "\n".join(lines), goals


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
    orbit = {x: runs.get(f"orbit/{x}") for x in ("kit", "recomposite", "floor", "copies", "copies_floor")}
    per = {x: (1e9 / e["items_per_second"] if e and e.get("items_per_second") else None) for x, e in orbit.items()}
    why = None
    if per["kit"]:
        text += "\n\nOne orbit (600 frames, 0.1 s of clock time apart: one turn of comet and Earth):\n\n"
        rows = [
            ["kit (incremental)", fmt_ns(per["kit"]), "1.00"],
            ["whole stage recomposited and presented", fmt_ns(per["recomposite"]),
             fmt_ratio(ratio(per["recomposite"], per["kit"]))],
            ["floor of the kit's bytes", fmt_ns(per["floor"]), fmt_ratio(ratio(per["floor"], per["kit"]))],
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
                     "pass and the bookkeeping, against a packed floor of the blits of "
                     f"{fmt_ns(blit_floor)} ({fmt_ratio(ratio(rest, blit_floor))} ×).")
            # With the copies as they are, what the rest may cost for each half of the goal: recompositing
            # shares the rest (it draws the same sprites), so R - rest is its own whole-stage work.
            for_saving = (per["recomposite"] - rest - 2.5 * c) / 1.5
            for_floor = 1.4 * per["floor"] - c
            def at_most(v):
                below = ", below that floor" if v < blit_floor else ""
                return f"{fmt_ns(v)} or less ({fmt_ratio(ratio(v, blit_floor))} × the blits' packed floor{below})"

            need = [f"recomposite ÷ kit ≥ 2.5 needs the rest at {at_most(for_saving)}" if for_saving > 0 else
                    "recomposite ÷ kit ≥ 2.5 cannot be reached at these copies, however cheap the rest",
                    f"kit ÷ floor ≤ 1.4 needs it at {at_most(for_floor)}" if for_floor > 0 else
                    "kit ÷ floor ≤ 1.4 cannot be reached at these copies"]
            why = (f"In this run the copies take {fmt_ns(c)} ({fmt_ratio(ratio(c, per['copies_floor']))} × "
                   f"their floor) and the rest of the frame {fmt_ns(rest)} against a packed floor of the blits of "
                   f"{fmt_ns(blit_floor)}; with the copies as they are, " + ", and ".join(need) + ".")
        f = orbit["floor"] or {}
        if f.get("touched_px"):
            text += (f"\n\nOn average a frame of the orbit erases {f.get('erase_px', 0):.0f} pixels, presents "
                     f"{f.get('present_px', 0):.0f} and blits rectangles of "
                     f"{f['touched_px'] - f.get('erase_px', 0) - f.get('present_px', 0):.0f} pixels, of which "
                     f"{f.get('blit_opaque_px', 0):.0f} are opaque and written.")
        saving, kf = ratio(per["recomposite"], per["kit"]), ratio(per["kit"], per["floor"])
        ok, dist = speed_and_floor(saving, 2.5, kf, 1.4)
        goals.append(goal("orbit", "≥ 2.5× cheaper than recompositing and presenting the whole stage, and ≤ 1.4× "
                          "the floor of its bytes (packed floors for the blits, rectangles for erase and present)",
                          f"recomposite ÷ kit = {fmt_ratio(saving)}; kit ÷ floor = {fmt_ratio(kf)} "
                          f"({fmt_ns(per['kit'])} per frame against {fmt_ns(per['recomposite'])} and "
                          f"{fmt_ns(per['floor'])})", ok, dist, why))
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


WINDOW_MODES = [
    (("bare", ""), "bare Qt program painting the same regions, pass by pass"),
    (("orbix3", ""), "ORBIX3, the specified continuous loop"),
    (("orbix3", "display"), "ORBIX3, ZYN_FRAME_PACING=display"),
    (("hidden", ""), "ORBIX3 with its window hidden, continuous loop"),
    (("hidden", "display"), "ORBIX3 with its window hidden, ZYN_FRAME_PACING=display"),
    (("paused", ""), "ORBIX3 paused (BgrRunning false)"),
    (("empty", ""), "empty application (idle handler keeps Done false)"),
]


def window_section(window):
    if not window:
        return "Not measured in this run (no Qt host in the build, or no Xvfb).", []
    groups = {}
    for mode, rs in window.items():
        for r in rs:
            groups.setdefault((mode, r.get("pacing", "")), []).append(r)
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
                     num(own, "{:.1f} %"), num(xs, "{:.1f} %"), num(both, "{:.1f} %")])
    runs = max(len(v) for v in groups.values())
    refresh = med(("orbix3", "display"), "refresh_hz")
    text = (f"The Qt host on Xvfb (a 1024 × 768 × 24 screen, one server per run, reporting a refresh of "
            f"{num(refresh, '{:.0f}')} Hz), {runs} run{'s' if runs != 1 else ''} of each (medians), five seconds measured (ten with "
            "pacing); CPU time of the program (CLOCK_PROCESS_CPUTIME_ID) and of the X server (utime + stime "
            "from /proc/PID/stat) over the measured wall time, in % of one core.\n\n" +
            table(["", "idle passes per second", "stage paints per second", "program CPU", "X server CPU",
                   "together"], rows))
    fps_default, fps_paced = med(("orbix3", ""), "BgrFramesPerSec"), med(("orbix3", "display"), "BgrFramesPerSec")
    if fps_default is not None:
        text += (f"\n\nThe stage's own `BgrFramesPerSec` at the end of the run: {num(fps_default, '{:,.1f}')} with the "
                 f"continuous loop, {num(fps_paced, '{:,.1f}')} paced.")
    goals = []
    bare, orbix = med(("bare", ""), "idle_per_sec"), med(("orbix3", ""), "idle_per_sec")
    if bare and orbix:
        share = orbix / bare
        goals.append(goal("window-default", "the specified continuous idle loop reaches ≥ 90 % of the pass rate of "
                          "a bare Qt program that paints the same rectangles each pass, measured side by side",
                          f"{100 * share:.1f} % ({orbix:,.0f} against {bare:,.0f} passes per second)",
                          share >= 0.9, f"{100 * (0.9 - share):.1f} points of the bare rate"))
    key = ("orbix3", "display")
    if key in groups:
        own, xs = med(key, "cpu_percent"), med(key, "xserver_cpu_percent")
        passes, paints = med(key, "idle_per_sec"), med(key, "paints_per_sec")
        both = own + xs if own is not None and xs is not None else None
        at_refresh = passes is not None and refresh and abs(passes - refresh) <= 0.1 * refresh
        presented = passes is not None and paints is not None and paints >= 0.98 * passes
        ok = both is not None and both <= 5.0 and at_refresh and presented
        goals.append(goal("window-paced", "≤ 5 % of a core for the program and the X server together under Xvfb "
                          "while animating at the display's refresh, with every frame presented",
                          f"{num(own, '{:.1f}')} % + {num(xs, '{:.1f}')} % = {num(both, '{:.1f}')} % at "
                          f"{num(passes, '{:.1f}')} passes and {num(paints, '{:.1f}')} stage paints per second "
                          f"(refresh {num(refresh, '{:.0f}')} Hz)", ok,
                          f"{both - 5.0:.1f} points" if both is not None and both > 5.0 else
                          "not at the refresh rate or frames not presented"))
    return text, goals


# ---------------------------------------------------------------------------

NOTES = """## How the kernels work

The blit's kernels live in `platform/src/raster/` (`SpriteWalks.h` the walks,
`SpriteAvx2.cpp` their AVX2 form, chosen at run time; `ZYN_RASTER_BASELINE=1`
forces the portable walks, which the tests and the raster fuzzer also run).
The commit messages of the kernel changes give their before and after figures.

- **One pass** (`desk::SpriteBlt`, `TCanvas::SpriteDraw`, used by
  `TZynSpriteBgr::BlitSprite`): destination := (destination AND mask) OR
  image, mask and image sampled alike, so the destination is read and written
  once.
- **Opaque runs** (`desk::IndexSpriteRuns`): per row, the runs where the mask
  is black, for a pair that qualifies (mask only black and white, image black
  under white); the image's opaque pixels packed run after run, once forwards
  and once with each run reversed, like an RLE colour key. The index is used
  only while both bitmaps are at the write generation it was built from.
- **Unscaled, whole rows** (the usual blit: not clipped left or right): an AVX2
  walk of its own that steps row pointers, copies the runs of a row of one or
  two runs from the packed pixels (a row mirrored left to right from the
  reversed stream, so it is a plain copy too) and combines a row of more runs
  over its opaque span. Copies are 32-byte moves at the run's own alignment,
  four a step, with an overlapping last move (aligning the stores costs an
  extra move per run and misaligns the loads from the packed stream instead,
  which measured slower); runs under 8 pixels take two overlapping moves of 4,
  2 or 1 pixels (no masked moves, which are slow on Zen); the combining loop
  is 8 pixels a step with an overlapping last step. Clipped rows take the
  general walk with the same copy. An axis copied at the same size is clipped
  without a division.
- **Scaled rows**: each source row is expanded once through the column table
  (8 destination pixels with one load and one permute where 8 neighbouring
  columns suffice, a loop without tests per group when that holds for the
  whole row, two loads and a blend down to about one half, single loads
  below) and reused by every destination row that samples it. A row of one or
  two runs expands its runs straight into the first destination row that
  samples it, and later rows copy them from there; a row of more runs expands
  only its opaque span (in whole groups of 8) and combines it. For a sprite
  whose mask and image exceed 64 KB the next differing source row is
  prefetched; a smaller pair stays in the caches, and the look ahead cost the
  comet at 2 about a tenth of its blit.
- **Strong reductions** (a destination a quarter of the source's width or
  less): no expansion, since the columns sample source pixels at least four
  apart; each destination row takes its sampled source row and copies the
  image pixel of every column that samples one of the row's runs (a row of
  one or two runs), or combines mask and image over the row (more runs, or
  no index).
- **No division per row or column**: rows and columns are walked with a
  quotient and remainder. The columns of a run (or of a row's opaque span)
  are found in the chunk's rising sample offsets by stepping from where the
  same bound was for the last source row (the first time by one division),
  since neighbouring sampled rows begin and end their runs at nearby columns.
- **Loop placement**: the AVX2 file is compiled with its loops aligned to
  32 bytes; all its walks are inlined into one function, and where the
  one-pixel copy of the strong reductions crossed a 32-byte boundary the 0.1
  Earth took about 390 ns instead of 320-340 ns.
- **Source copies** (erase and present, `SRCCOPY`) copy rows with memcpy.

The kit's sampling rule, also the desktop layer's: destination column i of a
copy DW wide from a source SW wide samples source column
floor((i + 0.5) × SW / DW) (rows likewise), counted from the far edge along a
mirrored axis. pixman, QPainter and SDL2 each round differently at exact
halves, so for the scaled cases each peer is checked against its own sampling
(probed with a picture whose pixels encode their coordinates) and the number
of columns and rows where it differs from the kit's rule is given.
"""

# Why a goal is missed, by goal id; shown only for the goals a run misses.
REASONS = {
    "unscaled-comet": (
        "The comet's 1,203 opaque pixels lie in 194 runs of about six pixels on 64 rows; 37 rows of three to "
        "seven runs are combined over their opaque span (about 1,080 pixels: destination, mask and image read), "
        "the others copy their runs from the packed stream. The packed floor copies 4.8 KB into 4.8 KB, which "
        "both stay in the 32 KB L1 cache from call to call; the blit touches about 26 KB a call (176 destination "
        "lines on rows 2 KB apart, 188 lines of mask and image, 48 of packed pixels, counted from the runs), "
        "near the L1 cache's size, so that, unlike the floor's, its lines do not stay in L1 between calls; it "
        "takes about 6.5 ns per row, the call included. Tried and dropped: copying the runs of rows "
        "of up to four or six runs one by one (about 5 % and 27 % slower), every run (48 % slower), "
        "combining rows of two runs too (the same), a flat list of 8-pixel tiles with their opaque lanes (one "
        "blend per tile and no test per row or run; 643 against 428 ns: more moves, each a read and a write of "
        "the destination), and the combined rows' mask and image as one packed stream (no gain). The other half "
        "of the goal, ahead of SDL2's RLE, is the one a colour-key blit can reach."),
    "unscaled-earth": (
        "The Earth has one run per row (180 runs of 139 pixels on average). The floor is one contiguous 100 KB "
        "copy with source and destination 32-byte aligned alike; misaligning either by 4 or 16 bytes makes it up "
        "to 10 % slower in a side test. The blit copies the same pixels into 180 rows 2 KB apart: the rows touch "
        "1,738 destination cache lines against the floor's 1,564 (the part-filled lines at both ends of each "
        "row), and each row starts a new stream for the prefetchers. In a side test the same copies per row "
        "took about 2.5 µs into a contiguous destination and 2.8 to 3.1 µs into the rows of the surface, "
        "against 2.1 to 2.2 µs for the floor: about a third of the distance is the work per row, two thirds the "
        "strided rows. The blit's figure also moves more from run to run than the floor's (its lines lie spread "
        "over a 786 KB surface, the floor's in 200 KB). SDL2's RLE does the same work the same way (a memcpy per "
        "run). Tried and dropped: glibc's memcpy for long runs, aligned stores (the earlier form: 8 % slower), "
        "aligned loads, the packed pixels laid out at the destination's alignment (no gain in a side test), "
        "branch-free ends of a run (more moves, slower), and a software prefetch of the next destination row "
        "(slower)."),
    "scaled-1.9": (
        "The store floor writes 361 KB from a register into one contiguous buffer that stays in the 512 KB L2 "
        "cache. The blit expands each of the 180 source rows through the column table (a load of the lane "
        "indices, a load and a permute per 8 pixels, scalar pixels at the ends of each run) straight into the "
        "destination, and copies the 162 destination rows that repeat a source row from the row above, over a "
        "456 × 342 box of a 786 KB surface at a 2 KB stride: about 47,000 expanded and 43,000 copied pixels "
        "against a store of 90,000. The lines it writes and the source rows it reads do not stay in the L2 as "
        "the floor's buffer does: in a stand-alone probe of the same geometry, a store of a constant into just "
        "the opaque destination pixels in the surface's layout took about 10.4 µs against 6.8-8.2 µs for the "
        "same bytes stored contiguously and about 15 µs for the kit's scheme, so even no work per pixel would "
        "leave the blit well above 1.6 × the floor. Tried and dropped: storing each expanded 8-pixel register "
        "to every destination row that samples the source row at once (no re-read of the row above), with "
        "groups aligned to 32-byte stores, the loop's state in registers and a prefetch of the destination: "
        "27.5-31.5 µs against 18.7-20.7 µs side by side (in the probe 19.5-20.8 µs against 15-17 µs); expanding into a row "
        "buffer and copying it to each row was no faster in the probe."),
    "scaled-0.1": (
        "At 0.1 the blit writes 254 pixels of a 24 × 18 box, with a walk of its own for strong reductions; "
        "each pixel is read from its own cache line of the source (columns 10 pixels apart, rows 10 apart). "
        "In a profile (software clock) about half of a call is the loop that copies those pixels one by one "
        "(about 1.7 cycles a pixel), a fifth the walk of the 18 rows and a fifth the set-up (the column "
        "table, its sample offsets, the axis walks); the clipping and the calls from the stage are the rest. "
        "Clipping a sprite read whole takes no division and each axis walk one (about 330 to 300 ns). "
        "Tried and dropped: an AVX2 gather and a four-fold unrolling of the copy loop (the same time); a "
        "cache of the column table for repeated blits at the same scale (probed: 15-30 ns saved, not enough "
        "for the goal, at the price of state shared between blits of a sprite); earlier, two divisions per "
        "run (the walk now steps from the last row's bounds) and a branch-free binary search (slower); "
        "later, a first bound of each slot by multiplication instead of a division (the same time), every "
        "bound from such an estimate (about 150 ns slower), the column table and its offsets in one loop, "
        "and the clipping inline in the blit (both the same or slower)."),
    "mirrored-x": (
        "Mirrored rows copy their runs forwards from the reversed packed stream, with the plain Earth's copy, "
        "so the blit costs what the plain Earth costs and misses the floor for the same reasons (see "
        "`unscaled-earth`)."),
    "mirrored-y": (
        "Rows mirrored top to bottom copy as the plain case does, walking the destination from the bottom "
        "(walking it from the top and the packed pixels from their end measured the same). In interleaved runs "
        "its time is within a few percent of the plain Earth's; the three Earth floors copy the same 100 KB, so "
        "a larger distance than the plain case's in one run comes from that run's figures of the two, not "
        "from the blit (see `unscaled-earth`)."),
    "orbit": (
        "The erase and present copies are set by the rectangles and are a memcpy per row, as their floor is "
        "(which copies about 35 GB/s between surfaces of 640 KB each, too large together for the 512 KB L2 "
        "cache); a floor with a third surface for the present, or with its buffers at the same page offset as "
        "the stage's, measures the same within 5 %, and the kit's copies spend about a tenth of their time "
        "outside memcpy (clipping, the kernel's row loop, the repaint requests). Rectangles of different "
        "sprites that overlap account for 2 % of the erased and 8 % of the presented pixels of the orbit. The "
        "sprites' motion, the collision pass, the rate measurement and the bookkeeping of the rectangles take "
        "about 0.6 µs of a frame (measured with the copies and the blits left out). The rest is the blits: 97 % "
        "of the blitted pixels are scaled, at the scaled blit's distance from its floor (see `scaled-1.9`); the "
        "Earth's and the comet's scales sweep from 0.1 to 1.9 and 0 to 2 over the orbit. Recompositing draws "
        "the same sprites and the Earth alone covers up to 400 × 342 of the 400 × 400 stage, so the saving is "
        "bounded by what the blits cost. Tried and dropped: erase and present walking their rows from the "
        "bottom up, so that each pass starts where the one before left the cache (within the noise of ±3 %); "
        "the stage's surfaces at different page offsets (no change); one block copy for rectangles of whole "
        "rows (the recomposite's whole-stage copies about 10 % faster, the kit's frame unchanged)."),
    "window-default": (
        "Both programs send the same X requests and make the same system calls per pass, and each pass waits "
        "once for a round trip to the X server: Qt's X11 backing store lends its image to the server by shared "
        "memory and waits for the server to be done with an area before it paints over it again, and the "
        "stage's areas overlap from frame to frame. That wait, about 25 to 30 µs of wall time in which the "
        "program sleeps, is the bare program's as much as ORBIX3's. Made when the paint after the frame "
        "begins, it finds the server asleep once the work between two paints outlasts the server's copy of "
        "the last one (a bare program that spends 5 µs between its paints loses nothing, one that spends "
        "10 µs drops to 81 % of its rate), and made at the very start of a pass it keeps the frame from "
        "running while the server copies. The host makes it at the first repaint request of a pass (the "
        "stage's present, after it has erased, tested and drawn its sprites): in 14 paired rounds that gave "
        "4.7 % more passes, and the X server's CPU per pass came down from about 30 to the bare program's "
        "24 µs. What is left is ORBIX3's own work between two paints: in a profile (perf, software clock) the "
        "frame takes 10 to 13 µs of CPU in the first seconds of the orbit, 3 µs of it the host's repaint "
        "requests, and the Qt, xcb and kernel steps of the pass after it take more CPU than the same steps "
        "in the bare program (the program's CPU per pass about 58 µs against 46 µs). 90 % of the bare rate "
        "leaves about 6 µs per pass for all of it. Not done: painting right after the frame instead of "
        "through Qt's posted update, and copying into the backing store without QPainter, which a bare Qt "
        "program could do alike. Without shared memory (QT_XCB_NO_MITSHM=1) both programs run about three "
        "times as fast, with no wait, and ORBIX3 reaches 73 % of the bare rate, the X server at 50 to 70 % "
        "of a core."),
    "window-paced": ("At the refresh rate the program's and the X server's work per frame is what is left; "
                     "see the table in section 5."),
    "allocations": "See section 4 for the benchmark that allocates.",
}

GOAL_ORDER = ["unscaled-comet", "unscaled-earth", "scaled-1.9", "scaled-0.1", "mirrored-x", "mirrored-y", "orbit",
              "window-default", "window-paced", "allocations"]


def goals_table(goals):
    by_id = {g["id"]: g for g in goals}
    rows = []
    for gid in GOAL_ORDER:
        g = by_id.get(gid)
        rows.append([f"`{gid}`", g["goal"] if g else "", g["measured"] if g else "not measured in this run",
                     verdict(g["ok"]) if g else "**missed**"])
    return table(["id", "goal", "measured", "verdict"], rows)


def reasons_section(goals):
    by_id = {g["id"]: g for g in goals}
    lines = ["## Where a goal is missed, and why", ""]
    for gid in GOAL_ORDER:
        g = by_id.get(gid)
        if g and g["ok"]:
            continue
        measured = g["measured"] if g else "not measured in this run"
        why = f" {g['why']}" if g and g.get("why") else ""
        lines.append(f"- `{gid}` ({measured}): {REASONS[gid]}{why}")
    if len(lines) == 2:
        lines.append("Every goal is reached in this run.")
    lines += ["", "Figures move by some percent between runs on this shared machine (see the load average above); "
              "each blit and frame figure is the median of the repetitions, run in random order so that a change "
              "of load falls on a benchmark and its floor alike. Some figures also move from one process to the "
              "next: the same build, run six times in separate processes on one otherwise idle core, gave the "
              "unscaled Earth 2.66 to 3.16 µs (kit ÷ floor 1.29 to 1.50) while its packed floor stayed between "
              "2.06 and 2.11 µs, so a kit ÷ floor ratio of one run can lie a fifth above or below another's.", ""]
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

    blits, g1 = blit_section(runs)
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
        goals_table(goals),
        "",
        "## 1. The sprite blit beside its floors and its peers",
        "",
        "The kit's `BlitSprite` (AND with the mask, then OR with the image) on a 512 × 384 destination of "
        "random colours, beside three floors and the peers: pixman (binary-alpha OVER, nearest filter and a "
        "transform for scaled and mirrored cases), QPainter::drawImage on a QImage (for the mirrored cases "
        "also on a mirrored image made once beforehand, `qpainter_mirrored_cached`), and SDL2's colour-key "
        "blit (with and without RLE) and scaled blit. Before timing, every peer's pixels (the 24 colour bits) "
        "are compared with the kit's. \"× kit\" above 1 means the peer is slower than the kit.",
        "",
        "The floors: `memcpy` copies the rows of the destination rectangle; `packed_floor` is a contiguous "
        "copy of exactly the sprite's opaque pixels (a colour-keyed sprite needs only those), with 32-byte "
        "AVX2 loads and stores; `store_floor`, for the scaled cases, is a contiguous AVX2 store of exactly "
        "the opaque destination pixels (as many as the blit writes). Every floor's source starts on a 4 KB "
        "boundary and its destination 256 bytes past one (rectangle rows at the same offsets inside the "
        "buffers as in the surface), so that their figures do not move with where the allocator puts them. "
        "The kit's destination surface and the Earth's picture are large enough that the allocator maps "
        "them at 16 bytes past a page boundary in every run.",
        "",
        blits,
        "## 2. ORBIX3 frames on the headless host",
        "",
        "One frame through the host's idle pass (erase, collision pass, advance, present, rate measurement), "
        "swinging between the moment and 1/100 s later so that the sprites move; beside it the same frame "
        "with the whole 400 × 400 stage restored and presented, and the floor of the frame's bytes: a memcpy "
        "of the rows of the rectangles it erases and presents, and for each blit a packed copy of exactly the "
        "pixels it writes (those whose sample of the mask is black, inside the stage), in buffers aligned as "
        "the blit floors are.",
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
        "reader, the form's creation and destruction left out), on the headless host. Reading was quadratic: "
        "every component's name was compared with all the names before it (100,000 components took 13.7 s in "
        "this build); the names are now kept in a hash set.",
        "",
        formread_section(runs),
        "",
        NOTES,
        reasons_section(goals),
    ]
    with open(a.out, "w") as f:
        f.write("\n".join(doc))


if __name__ == "__main__":
    main()
