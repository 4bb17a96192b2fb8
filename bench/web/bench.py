#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
"""The web pages' figures, in headless Chromium (bench/web/run.sh runs it):

- the page's frame time against the native frame: one ORBIX3 run (the
  snapshot tool's trace: 120 s at 20 ms with the rocket and the supernova,
  6001 passes) replayed natively on the headless host (zyn_bench_replay, the
  portable walks forced with ZYN_RASTER_BASELINE=1, and with the AVX2 ones)
  and in the test page (its clock held), the second half timed; in the page
  the idle pass alone, and the pass with the canvas upload;
- each page's .wasm and .js, plain and gzip-compressed (level 9);
- passes a second on requestAnimationFrame: the normal page left running.

Writes the table to standard output (Markdown).
"""

import argparse
import gzip
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tests', 'web'))
import run as webtest  # noqa: E402

TIMED_JS = r'''
const lines = arguments[0], first = arguments[1], upload = arguments[2];
const W = Module.zynWeb;
// The page's timer is coarse (a tenth of a millisecond without cross-origin
// isolation): the timed passes are measured as one span.
let passes = 0, t0 = 0;
for (const [op, a] of lines) {
  if (op === 'time') {
    Module._zyn_web_test_hold_clock(Number(a));
  } else if (op === 'click') {
    document.querySelector('[data-name="' + a + '"]').click();
  } else if (op === 'pass') {
    if (passes++ === first) t0 = performance.now();
    W.passes++;
    Module._zyn_web_pass(upload);
  }
}
const t1 = performance.now();
return [passes - first, (t1 - t0) * 1e6 / (passes - first)];
'''


def native(replay, trace, first, baseline):
    env = dict(os.environ)
    if baseline:
        env['ZYN_RASTER_BASELINE'] = '1'
    best = None
    for _ in range(5):
        out = subprocess.run([replay, 'orbix3', trace, str(first)], env=env, capture_output=True, text=True,
                             check=True).stdout.split()
        ns = float(out[1])
        best = ns if best is None else min(best, ns)
    return best


def page_frames(driver, base, lines, first, upload):
    best = None
    for _ in range(5):
        driver.get(base + '/orbix3.html?hold=0.5')
        while not driver.execute_script('return document.body.dataset.state || ""'):
            time.sleep(0.05)
        _, ns = driver.execute_script(TIMED_JS, lines, first, upload)
        best = ns if best is None else min(best, ns)
    return best


def raf_rate(driver, base, seconds=5.0):
    driver.get(base + '/orbix3.html')
    while not driver.execute_script('return document.body.dataset.state || ""'):
        time.sleep(0.05)
    time.sleep(1.0)
    p0, t0 = driver.execute_script('return [Module.zynWeb.passes, performance.now()]')
    time.sleep(seconds)
    p1, t1 = driver.execute_script('return [Module.zynWeb.passes, performance.now()]')
    return (p1 - p0) * 1000.0 / (t1 - t0)


def sizes(folder, name):
    out = {}
    for ext in ('wasm', 'js'):
        data = open(os.path.join(folder, name + '.' + ext), 'rb').read()
        out[ext] = (len(data), len(gzip.compress(data, 9)))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--snapshot', required=True)
    parser.add_argument('--replay', required=True)
    parser.add_argument('--web', required=True, help='web build folder (scalar)')
    parser.add_argument('--web-simd', help='web build folder built with ZYN_WEB_SIMD=ON')
    parser.add_argument('--chromium', default='/usr/bin/chromium')
    parser.add_argument('--chromedriver', default='/usr/bin/chromedriver')
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, 'run.txt')
        subprocess.run([args.snapshot, 'orbix3', '--click', 'Button2', '--at', '5', '--click', 'Button1', '--at',
                        '30', '--seconds', '120', '--out', os.path.join(work, 'run.png'), '--trace', trace],
                       check=True)
        lines = [line.split() for line in open(trace) if line.split() and line.split()[0] != 'beep']
        total = sum(1 for line in lines if line[0] == 'pass')
        first = total // 2
        nat_base = native(args.replay, trace, first, True)
        nat_avx2 = native(args.replay, trace, first, False)

        rows = []
        builds = [('scalar', args.web)] + ([('SIMD (-msimd128)', args.web_simd)] if args.web_simd else [])
        rate = None
        for label, folder in builds:
            server = webtest.serve(os.path.join(folder, 'web-test'))
            base = 'http://127.0.0.1:%d' % server.server_address[1]
            driver = webtest.start_driver(args)
            try:
                pass_ns = page_frames(driver, base, lines, first, 0)
                upload_ns = page_frames(driver, base, lines, first, 1)
            finally:
                driver.quit()
                server.shutdown()
            rows.append((label, pass_ns, upload_ns, sizes(os.path.join(folder, 'web'), 'orbix2'),
                         sizes(os.path.join(folder, 'web'), 'orbix3')))
            if rate is None:
                server = webtest.serve(os.path.join(folder, 'web'))
                driver = webtest.start_driver(args)
                try:
                    rate = raf_rate(driver, 'http://127.0.0.1:%d' % server.server_address[1])
                finally:
                    driver.quit()
                    server.shutdown()

    print('ORBIX3, %d passes timed of %d (120 s at 20 ms, rocket at 5 s, supernova at 30 s); best of 5 runs.\n'
          % (total - first, total))
    print('| frame | ns per pass | against the native portable frame |')
    print('| --- | ---: | ---: |')
    print('| native, portable walks (ZYN_RASTER_BASELINE=1) | %.0f | 1.00 |' % nat_base)
    print('| native, AVX2 walks | %.0f | %.2f |' % (nat_avx2, nat_avx2 / nat_base))
    for label, pass_ns, upload_ns, _, _ in rows:
        print('| page, %s: idle pass | %.0f | %.2f |' % (label, pass_ns, pass_ns / nat_base))
        print('| page, %s: idle pass and canvas upload | %.0f | %.2f |' % (label, upload_ns, upload_ns / nat_base))
    print('\n| build | file | bytes | gzip -9 |')
    print('| --- | --- | ---: | ---: |')
    for label, _, _, s2, s3 in rows:
        for name, s in (('orbix2', s2), ('orbix3', s3)):
            for ext in ('wasm', 'js'):
                print('| %s | %s.%s | %d | %d |' % (label, name, ext, s[ext][0], s[ext][1]))
    print('\nPasses a second on requestAnimationFrame (orbix3.html, headless Chromium, 5 s): %.1f' % rate)


if __name__ == '__main__':
    main()
