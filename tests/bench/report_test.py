#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
"""The benchmark report's goals: the ids and their order, the floor each goal
is judged against, the verdict at the limits, and the walks it is judged on.
Fed made-up runs, so that every figure and verdict is known."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
sys.dont_write_bytecode = True  # nothing written into the source tree
import report  # noqa: E402

IDS = ["comet", "earth", "mirrored-x", "mirrored-y", "scaled-1.9", "scaled-0.1", "comet-x2-mirrored", "orbit",
       "window-host", "window-paced", "allocations"]
CASES = ["64x64", "240x180", "240x180_mirror_x", "240x180_mirror_y", "240x180_x1.9", "240x180_x0.1",
         "64x64_x2_mirror_xy"]


def entry(ns, **extra):
    return {"real_time": ns, "time_unit": "ns", **extra}


def runs_with(walks=("portable", "avx2"), best="avx2"):
    """Every blit case at kit 100 ns against floors of 100 ns, peers far
    behind; the orbit at its limits."""
    runs = {}
    for case in CASES:
        b = f"blit/{case}/"
        runs[b + "kit"] = entry(100, label=f"same bytes as the reference; {best} walks", allocs=0)
        for w in walks:
            runs[b + f"kit_{w}"] = entry(100 if w == best else 300)
        runs[b + "layout_floor_memcpy"] = entry(150)
        runs[b + "layout_floor_avx2"] = entry(100)
        runs[b + "memcpy"] = entry(500)
        for peer in ("sdl2_colorkey_rle", "qpainter"):
            runs[b + peer] = entry(10000)
    per_frame = lambda ns: entry(ns * 600 / 1e6, time_unit="ms", items_per_second=1e9 / ns)
    runs["orbit/kit"] = per_frame(1350)
    runs["orbit/recomposite"] = per_frame(3375)
    runs["orbit/floor_memcpy"] = per_frame(2000)
    runs["orbit/floor_avx2"] = per_frame(1000)
    return runs


def goals_of(runs, flags=("avx2",)):
    _, _, blits = report.blit_section(runs, list(flags))
    _, frames = report.frame_section(runs)
    return {g["id"]: g for g in blits + frames}


class GoalsTest(unittest.TestCase):
    def test_every_id_once_in_the_issues_order(self):
        text = report.goals_table(list(goals_of(runs_with()).values()))
        rows = [line.split(" | ")[0].strip("| `") for line in text.splitlines()[2:]]
        self.assertEqual(rows, IDS)
        # Goals this run did not measure say so rather than pass or fail.
        self.assertIn("| `window-host` | the continuous loop reaches ≥ 95 % of the pass rate of the fair peer | "
                      "not measured in this run | **not measured** |", text)

    def test_verdicts_at_and_past_each_limit(self):
        # (case, goal, kit time that just reaches it, kit time that just misses), floors at 100 ns.
        limits = [("240x180", "earth", 107, 108), ("240x180_mirror_x", "mirrored-x", 107, 108),
                  ("240x180_mirror_y", "mirrored-y", 107, 108), ("240x180_x1.9", "scaled-1.9", 150, 151),
                  ("240x180_x0.1", "scaled-0.1", 300, 301), ("64x64_x2_mirror_xy", "comet-x2-mirrored", 200, 201),
                  ("64x64", "comet", 130, 131)]
        for case, gid, reached, missed in limits:
            for kit, ok in ((reached, True), (missed, False)):
                with self.subTest(goal=gid, kit=kit):
                    runs = runs_with()
                    runs[f"blit/{case}/kit"]["real_time"] = kit
                    g = goals_of(runs)[gid]
                    self.assertEqual(g["ok"], ok, g["measured"])
                    self.assertEqual("distance: the kit needs" in g["measured"], not ok, g["measured"])

    def test_the_floor_is_the_fastest_copy_and_the_comet_may_take_tiles(self):
        runs = runs_with()
        # A faster layout copy that failed its check does not count.
        runs["blit/240x180/layout_floor_avx512"] = entry(50, error_occurred=True, error_message="differs")
        runs["blit/240x180/tile_floor_avx512_masked16"] = entry(50)  # tiles are no floor of the Earth's goal
        runs["blit/64x64/tile_floor_avx512_masked16"] = entry(80)
        runs["blit/64x64/kit"]["real_time"] = 110
        g = goals_of(runs)
        self.assertTrue(g["earth"]["ok"], g["earth"]["measured"])
        self.assertFalse(g["comet"]["ok"])  # 110 ns against the tiles' 80: 1.375
        self.assertIn("= 1.38 (110 ns against 80 ns", g["comet"]["measured"])

    def test_speed_half_of_a_goal(self):
        for peer_ns, ok in ((300, True), (299, False)):
            with self.subTest(sdl2_rle=peer_ns):
                runs = runs_with()
                runs["blit/64x64/sdl2_colorkey_rle"]["real_time"] = peer_ns
                g = goals_of(runs)["comet"]
                self.assertEqual(g["ok"], ok, g["measured"])
        runs = runs_with()
        runs["blit/240x180_x1.9/qpainter"]["real_time"] = 999
        self.assertIn("(9.990 against ≥ 10)", goals_of(runs)["scaled-1.9"]["measured"])

    def test_orbit_against_its_fastest_floor_and_the_recomposite(self):
        g = goals_of(runs_with())["orbit"]
        self.assertTrue(g["ok"], g["measured"])  # 1.35 × the avx2 floor, recompositing 2.5 × dearer
        # Past the floor's limit with recompositing still 2.5 × dearer, and the reverse.
        for kit, recomposite in ((1360, 3500), (1340, 3340)):
            with self.subTest(kit=kit, recomposite=recomposite):
                runs = runs_with()
                for name, ns in (("orbit/kit", kit), ("orbit/recomposite", recomposite)):
                    runs[name] = entry(ns * 600 / 1e6, time_unit="ms", items_per_second=1e9 / ns)
                self.assertFalse(goals_of(runs)["orbit"]["ok"])

    def test_the_walks_judged_on(self):
        cases = [  # walks measured, processor flags, note expected
            (("portable", "avx2"), ["avx2"], "This processor has no AVX-512"),
            (("portable", "avx2"), ["avx2", "avx512f"], "this build has no AVX-512 sprite walks"),
            (("portable", "avx2", "avx512"), ["avx2", "avx512f"], ""),
        ]
        for walks, flags, note in cases:
            with self.subTest(walks=walks, flags=flags):
                best = walks[-1]
                runs = runs_with(walks, best)
                judged, text = report.judged_on(runs, flags)
                self.assertEqual(judged, best)
                self.assertIn(note, text)
                if not note:
                    self.assertEqual(text, "")
                _, side_by_side, _ = report.blit_section(runs, flags)
                header = side_by_side.splitlines()[0]
                self.assertEqual(header.count("÷ best floor"), len(walks))
                self.assertIn(f"kit_{best} ÷ best floor", header)


class WrittenReportTest(unittest.TestCase):
    def test_a_partial_run_writes_the_goals(self):
        data = {"context": {}, "benchmarks": [{"name": n, "run_name": n, **e} for n, e in runs_with().items()]}
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "bench.json"), "w") as f:
                json.dump(data, f)
            open(os.path.join(d, "window.jsonl"), "w").close()
            subprocess.run([sys.executable, os.path.join(BENCH, "report.py"), "--bench", os.path.join(d, "bench.json"),
                            "--window", os.path.join(d, "window.jsonl"), "--out", os.path.join(d, "results.md"),
                            "--plot", os.path.join(d, "scaling.svg")], check=True)
            with open(os.path.join(d, "results.md"), encoding="utf-8") as f:
                text = f.read()
        for gid in IDS:
            self.assertIn(f"| `{gid}` |", text)
        self.assertIn("| `earth` | ≤ 1.07× its layout floor, and ≥ 1.2× faster than SDL2's RLE colour key |", text)


if __name__ == "__main__":
    unittest.main()
