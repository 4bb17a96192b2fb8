#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
"""The web pages in a real browser: Chromium, headless, driven through
chromium-driver.

Each scenario is run twice: by the snapshot tool on the headless host, which
writes the stage's last picture and a trace of the run (every frame's clock
reading, every input, every sound), and in the program's test page, which
replays that trace with its clock held by the test. Every canvas pixel must
equal the headless picture, and the page's sounds the trace's, frame for
frame. A negative control replays the trace without its last frame: that
picture must differ. Input reaches the page as DOM events (synthetic pointer
events mapped through the canvas's displayed scale, button clicks) or, where
a case says so, as real input from the driver.

    tests/web/run.py --pages BUILD/web-test --snapshot NATIVE-BUILD/tools/snapshot

Prints one line per case and "web tests: N passed, M failed"; exit code 1
when any failed.
"""

import argparse
import base64
import functools
import http.server
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

# ---------------------------------------------------------------------------
# Pictures


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG file')
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, color, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or color not in (2, 6) or interlace:
                raise ValueError(path + ': only 8-bit RGB or RGBA, not interlaced')
            channels = 3 if color == 2 else 4
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 4:
            line = bytearray(v for i, v in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def differing(expected, width, height, rgba):
    """Pixels whose RGB differs between a PNG's rows and canvas RGBA bytes."""
    ew, eh, rows = expected
    if (ew, eh) != (width, height):
        return max(ew * eh, width * height)
    count = 0
    for y in range(height):
        row = rows[y]
        base = y * width * 4
        for x in range(width):
            o = base + x * 4
            if row[x * 3:x * 3 + 3] != rgba[o:o + 3]:
                count += 1
    return count


# ---------------------------------------------------------------------------
# The headless side


class Reference:
    """One scenario run by the snapshot tool: its picture, trace and result."""

    def __init__(self, snapshot, workdir, name, program, args):
        self.picture = os.path.join(workdir, name + '.png')
        trace = os.path.join(workdir, name + '.txt')
        run = subprocess.run([snapshot, program, '--out', self.picture, '--trace', trace] + args,
                             capture_output=True, text=True)
        self.status = run.returncode
        self.stderr = run.stderr
        with open(trace) as f:
            self.lines = [line.split() for line in f if line.strip()]
        self.frames = sum(1 for line in self.lines if line[0] == 'pass')

    def sounds(self):
        """(type, frames begun) of every sound, as the page records them."""
        out, frames = [], 0
        for line in self.lines:
            if line[0] == 'pass':
                frames += 1
            elif line[0] == 'beep':
                out.append((int(line[1]), frames))
        return out

    def replayed(self, drop_last_frame=False):
        """The trace as the page replays it: clock, input and passes, no
        sounds."""
        lines = [line for line in self.lines if line[0] != 'beep']
        if drop_last_frame:
            last = max(i for i, line in enumerate(lines) if line[0] == 'pass')
            lines = lines[:last]
        return lines


# ---------------------------------------------------------------------------
# The page side

# Runs trace lines in the page: the clock is held at each reading, a pass runs
# as the loop runs it, input goes to the elements as DOM events.
REPLAY_JS = r'''
const lines = arguments[0];
const W = Module.zynWeb;
const stage = document.querySelector('.zyn-image');
const pointer = (type, x, y, buttons) => {
  const r = stage.getBoundingClientRect();
  const cx = r.left + (x + 0.5) * r.width / stage.zynWidth;
  const cy = r.top + (y + 0.5) * r.height / stage.zynHeight;
  stage.dispatchEvent(new PointerEvent(type, {clientX: cx, clientY: cy, button: 0, buttons: buttons,
    bubbles: true, cancelable: true, pointerId: 1, isPrimary: true, pointerType: 'mouse'}));
};
for (const [op, a, b] of lines) {
  if (op === 'time') {
    Module._zyn_web_test_hold_clock(Number(a));
  } else if (op === 'pass') {
    W.testPass();
  } else if (op === 'click') {
    document.querySelector('[data-name="' + a + '"]').click();
  } else if (op === 'down') {
    pointer('pointerdown', Number(a), Number(b), 1);
  } else if (op === 'move') {
    pointer('pointermove', Number(a), Number(b), 1);
  } else if (op === 'up') {
    pointer('pointerup', Number(a), Number(b), 0);
  }
}
return W.passes;
'''

PIXELS_JS = r'''
const canvas = document.querySelector('.zyn-image canvas');
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let s = '';
for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
return [canvas.width, canvas.height, btoa(s)];
'''

STATE_JS = r'''
const W = Module.zynWeb;
const dialog = document.getElementById('zyn-error');
return {sounds: W.sounds.map(s => [s.type, s.pass]), errors: W.errors, passes: W.passes,
        exit: document.body.dataset.exitStatus === undefined ? null : Number(document.body.dataset.exitStatus),
        dialog: dialog && dialog.open ? dialog.querySelector('.zyn-message').textContent : null};
'''


class Page:
    def __init__(self, driver, base):
        self.driver = driver
        self.base = base

    def open(self, program, start_days=0.5):
        self.driver.get('%s/%s.html?hold=%r' % (self.base, program, start_days))
        for _ in range(200):
            if self.driver.execute_script('return document.body.dataset.state || ""'):
                return
            time.sleep(0.05)
        raise RuntimeError(program + ': the page did not start')

    def replay(self, lines):
        return self.driver.execute_script(REPLAY_JS, lines)

    def pixels(self):
        width, height, data = self.driver.execute_script(PIXELS_JS)
        return width, height, base64.b64decode(data)

    def state(self):
        return self.driver.execute_script(STATE_JS)


# ---------------------------------------------------------------------------
# The cases

SCENARIOS = [
    # name, program, snapshot arguments
    ('orbix3-start', 'orbix3', ['--seconds', '0']),
    ('orbix3-contact', 'orbix3', ['--seconds', '13.8']),
    ('orbix3-rocket', 'orbix3', ['--click', 'Button2', '--at', '1', '--seconds', '9']),
    ('orbix3-supernova', 'orbix3', ['--click', 'Button1', '--at', '1', '--seconds', '10']),
    ('orbix3-drag', 'orbix3', ['--drag', '157,395-250,150', '--at', '2', '--for', '0.5', '--seconds', '3']),
    ('orbix3-restart', 'orbix3', ['--click', 'Button1', '--at', '1', '--click', 'Button3', '--at', '8',
                                  '--seconds', '10']),
    ('orbix2-start', 'orbix2', ['--seconds', '0']),
    ('orbix2-contact', 'orbix2', ['--seconds', '13.8']),
    ('orbix2-swap', 'orbix2', ['--seconds', '46']),
    ('orbix2-two-orbits', 'orbix2', ['--seconds', '120']),
]
# At 120 s the last step moves no sprite by a whole pixel: its negative
# control would prove nothing, so it runs on the others only.
NO_NEGATIVE = {'orbix2-two-orbits'}


class Runner:
    def __init__(self, args, driver, base, workdir):
        self.args = args
        self.page = Page(driver, base)
        self.driver = driver
        self.workdir = workdir
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail):
        if ok:
            self.passed += 1
            print('PASS %s: %s' % (name, detail))
        else:
            self.failed += 1
            print('FAIL %s: %s' % (name, detail))
        sys.stdout.flush()

    def reference(self, name, program, snapshot_args):
        return Reference(self.args.snapshot, self.workdir, name, program, snapshot_args)

    def compare(self, ref):
        width, height, rgba = self.page.pixels()
        return differing(read_png(ref.picture), width, height, rgba), width * height

    def scenario(self, name, program, snapshot_args, negative):
        ref = self.reference(name, program, snapshot_args)
        if ref.status != 0:
            self.check(name, False, 'the snapshot tool failed: ' + ref.stderr.strip())
            return
        self.page.open(program)
        self.page.replay(ref.replayed())
        diff, total = self.compare(ref)
        state = self.page.state()
        self.check(name + ' pixels', diff == 0 and state['passes'] == ref.frames,
                   '%d of %d pixels differ after %d frames (headless: %d)' %
                   (diff, total, state['passes'], ref.frames))
        sounds = [tuple(s) for s in state['sounds']]
        self.check(name + ' sounds', sounds == ref.sounds(),
                   '%d sounds, as the headless host%s' % (len(sounds), '' if sounds == ref.sounds() else
                                                          ': page %s, headless %s' % (sounds, ref.sounds())))
        if negative and ref.frames > 1:
            self.page.open(program)
            self.page.replay(ref.replayed(drop_last_frame=True))
            diff, total = self.compare(ref)
            self.check(name + ' negative control', diff > 0,
                       'one frame short: %d of %d pixels differ (must not be 0)' % (diff, total))

    def real_input(self):
        """A real click on "Rocket" and a real drag of the comet, through the
        driver's input, between the frames of the same run as the headless
        host's."""
        ref = self.reference('orbix3-real-input', 'orbix3',
                             ['--click', 'Button2', '--at', '1',
                              '--drag', '157,395-250,150', '--at', '2', '--for', '0.5', '--seconds', '3'])
        self.page.open('orbix3')
        stage = self.driver.find_element(By.CSS_SELECTOR, '.zyn-image')
        size = self.driver.execute_script('const r = arguments[0].getBoundingClientRect(); '
                                          'return [r.width, r.height, arguments[0].zynWidth];', stage)
        scale = size[0] / size[2]
        batch = []
        actions = ActionChains(self.driver, duration=0)

        def at(x, y):  # offsets from the element's centre, in CSS pixels
            return int(round((x + 0.5) * scale - size[0] / 2)), int(round((y + 0.5) * scale - size[1] / 2))

        for line in ref.replayed():
            if line[0] in ('time', 'pass'):
                batch.append(line)
                continue
            self.page.replay(batch)
            batch = []
            if line[0] == 'click':
                self.driver.find_element(By.CSS_SELECTOR, '[data-name="%s"]' % line[1]).click()
            else:
                dx, dy = at(int(line[1]), int(line[2]))
                actions.move_to_element_with_offset(stage, dx, dy)
                if line[0] == 'down':
                    actions.click_and_hold()
                elif line[0] == 'up':
                    actions.release()
                actions.perform()
        self.page.replay(batch)
        diff, total = self.compare(ref)
        self.check('orbix3 real click and drag', diff == 0,
                   '%d of %d pixels differ after a driver click on Rocket and a driver drag of the comet' %
                   (diff, total))
        # The click's effect and the drag's, seen on their own: without them
        # the picture is another.
        plain = self.reference('orbix3-no-input', 'orbix3', ['--seconds', '3'])
        width, height, rgba = self.page.pixels()
        diff = differing(read_png(plain.picture), width, height, rgba)
        self.check('orbix3 real input has an effect', diff > 0,
                   '%d pixels differ from the same run without the click and the drag' % diff)

    def keyboard(self):
        """Buttons take keyboard focus in their tab order and answer a key."""
        self.page.open('orbix3')
        order = self.driver.execute_script(
            'return [...document.querySelectorAll("button.zyn-button")]'
            '.sort((a, b) => a.tabIndex - b.tabIndex).map(b => b.textContent);')
        self.check('orbix3 tab order', order == ['Super Nova', 'Rocket', 'Restart'],
                   'buttons in tab order: %s' % order)
        # What a screen reader meets: real buttons and text, a named picture.
        seen = self.driver.execute_script(
            'return [document.querySelector(".zyn-form").getAttribute("aria-label"),'
            ' document.querySelector(".zyn-image canvas").getAttribute("role"),'
            ' document.querySelector(".zyn-image canvas").getAttribute("aria-label"),'
            ' [...document.querySelectorAll(".zyn-label")].map(l => l.textContent)];')
        self.check('orbix3 accessible names', seen[:3] == ['Orbix3', 'img', 'Orbix3'] and
                   seen[3] == ['Tray Drag Comet or Rocket with Mouse (Left Button)',
                               'Check that comet tail is not making Colision sound'],
                   'form %r, picture %s %r, labels %s' % tuple(seen))
        # At the form's places, in the form's font.
        placed = self.driver.execute_script(
            'return [...document.querySelectorAll("button.zyn-button")].map(b => [b.dataset.name, b.offsetLeft,'
            ' b.offsetTop, b.offsetWidth, b.offsetHeight, getComputedStyle(b).fontSize]);')
        want = [['Button1', 144, 416, 89, 33, '13px'], ['Button2', 240, 416, 89, 33, '13px'],
                ['Button3', 48, 416, 89, 33, '13px']]
        self.check('orbix3 buttons at their places', sorted(placed) == want, 'buttons %s' % sorted(placed))
        ref = self.reference('orbix3-key', 'orbix3', ['--click', 'Button2', '--at', '0.02', '--seconds', '2'])
        lines = ref.replayed()
        click = next(i for i, line in enumerate(lines) if line[0] == 'click')
        self.page.replay(lines[:click])
        button = self.driver.find_element(By.CSS_SELECTOR, '[data-name="Button2"]')
        self.driver.execute_script('window.zynClicks = 0; arguments[0].addEventListener("click", () => '
                                   'window.zynClicks++); arguments[0].focus();', button)
        active = self.driver.execute_script('return document.activeElement.textContent;')
        ActionChains(self.driver).send_keys(' ').perform()
        for _ in range(100):  # the key's click arrives through the browser's input queue
            if self.driver.execute_script('return window.zynClicks;'):
                break
            time.sleep(0.02)
        self.page.replay(lines[click + 1:])
        diff, total = self.compare(ref)
        self.check('orbix3 keyboard', active == 'Rocket' and diff == 0,
                   'focus on %r, space pressed: %d of %d pixels differ from a click' % (active, diff, total))

    def error(self):
        """The comet dragged 32767 pixels to the right: the program's error
        in the page's dialog and exit status 1, as on the headless host."""
        ref = self.reference('orbix3-error', 'orbix3',
                             ['--drag', '157,395-32767,395', '--at', '2', '--for', '0.1', '--seconds', '3'])
        expected = ref.stderr.strip().replace('snapshot: the program raised: ', '')
        self.page.open('orbix3')
        self.page.replay(ref.replayed())
        state = self.page.state()
        ok = (ref.status == 1 and state['exit'] == 1 and state['dialog'] == expected and
              state['errors'] == [expected])
        self.check('orbix3 error dialog', ok, 'headless: exit %d, %r; page: exit %s, dialog %r' %
                   (ref.status, expected, state['exit'], state['dialog']))
        # Ended, the page runs no more passes and takes no more clicks.
        self.driver.execute_script('Module.zynWeb.ended = false; Module.zynWeb.held = false;'
                                   'document.querySelector(\'[data-name="Button2"]\').click();')
        time.sleep(0.2)
        after = self.page.state()
        self.check('orbix3 error ends the program', after['passes'] == state['passes'],
                   '%d passes after the error (none more)' % (after['passes'] - state['passes']))

    # Counts the pixels each putImageData uploads, in window.zynUploaded.
    COUNT_UPLOADS = ('window.zynUploaded = [];'
                     'const put = CanvasRenderingContext2D.prototype.putImageData;'
                     'CanvasRenderingContext2D.prototype.putImageData = function(img, dx, dy, x, y, w, h) {'
                     '  window.zynUploaded.push(w === undefined ? img.width * img.height : w * h);'
                     '  return put.apply(this, arguments); };')

    def uploads(self):
        """A pass uploads only the rectangles the kit reports: after the
        first frame, far less than the whole stage each frame."""
        ref = self.reference('orbix3-uploads', 'orbix3', ['--seconds', '2'])
        self.page.open('orbix3')
        self.driver.execute_script(self.COUNT_UPLOADS)
        lines = ref.replayed()
        self.page.replay(lines[:2])  # the first frame: all of the stage
        first = sum(self.driver.execute_script('const a = window.zynUploaded; window.zynUploaded = []; return a;'))
        self.page.replay(lines[2:])
        later = self.driver.execute_script('return window.zynUploaded;')
        frames = ref.frames - 1
        per_frame = sum(later) / frames
        diff, total = self.compare(ref)
        self.check('orbix3 uploads only changed areas', first == 400 * 400 and per_frame < 0.1 * first and
                   diff == 0,
                   'first frame %d pixels, then %.0f a frame on average over %d frames; the picture %d of %d '
                   'off' % (first, per_frame, frames, diff, total))

        # Once the supernova has grown over the whole stage and hidden, the
        # stage repaints its last place, all of the stage, every frame; the
        # pixels there are the same, and the canvas gets only what moved.
        ref = self.reference('orbix3-uploads-nova', 'orbix3', ['--click', 'Button1', '--at', '1', '--seconds', '40'])
        self.page.open('orbix3')
        self.driver.execute_script(self.COUNT_UPLOADS)
        lines = ref.replayed()
        frames = 100
        split = [i for i, line in enumerate(lines) if line[0] == 'pass'][-frames]
        self.page.replay(lines[:split])
        self.driver.execute_script('window.zynUploaded = [];')
        self.page.replay(lines[split:])
        per_frame = sum(self.driver.execute_script('return window.zynUploaded;')) / frames
        diff, total = self.compare(ref)
        self.check('orbix3 uploads only changed pixels', per_frame < 0.1 * 400 * 400 and diff == 0,
                   '%.0f pixels a frame on average over the last %d frames after the supernova; the picture %d of '
                   '%d off' % (per_frame, frames, diff, total))

    def loops(self):
        """Unheld, the page runs by itself: one pass per display refresh by
        default; with ?loop=continuous many more, while a timer of the page
        still fires at once between them."""
        rates = {}
        for mode in ('', 'continuous'):
            self.driver.get(self.page.base + '/orbix3.html' + ('?loop=' + mode if mode else ''))
            while not self.driver.execute_script('return document.body.dataset.state || ""'):
                time.sleep(0.05)
            time.sleep(0.3)
            rates[mode] = self.driver.execute_async_script(
                'const done = arguments[arguments.length - 1], W = Module.zynWeb;'
                'const p0 = W.passes, t0 = performance.now();'
                'setTimeout(() => done([(W.passes - p0) * 1000 / (performance.now() - t0)]), 1000);')[0]
            if mode:
                late = self.driver.execute_async_script(
                    'const done = arguments[arguments.length - 1], t0 = performance.now();'
                    'setTimeout(() => done(performance.now() - t0), 0);')
        self.check('orbix3 frame loop', 20 <= rates[''] <= 250,
                   '%.0f passes a second on requestAnimationFrame' % rates[''])
        self.check('orbix3 continuous loop', rates['continuous'] > 2 * rates[''] and late < 50,
                   '%.0f passes a second; a timer of the page fired after %.1f ms' % (rates['continuous'], late))

    def midnight(self):
        """The clock counts on past midnight, as the desktop's does: a page
        started at 23:59:59.8 local time reads more than one day a moment
        later."""
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': r'''
            (() => {
              const RealDate = Date, real0 = RealDate.now();
              const base = new RealDate(2027, 0, 2, 23, 59, 59, 800).getTime();
              Date = class extends RealDate {
                constructor(...a) { if (a.length) super(...a); else super(base + (RealDate.now() - real0)); }
                static now() { return base + (RealDate.now() - real0); }
              };
            })();'''})
        self.driver.get(self.page.base + '/orbix3.html')
        while not self.driver.execute_script('return document.body.dataset.state || ""'):
            time.sleep(0.05)
        start = self.driver.execute_script('return Module._zyn_web_test_now();')
        time.sleep(0.6)
        later = self.driver.execute_script('return Module._zyn_web_test_now();')
        passes = self.driver.execute_script('return Module.zynWeb.passes;')
        seconds = (later - start) * 86400
        self.check('orbix3 clock past midnight', start < 1.0 < later and 0.4 < seconds < 2 and passes > 10,
                   'read %.9f, then %.9f (%.2f s later), %d passes' % (start, later, seconds, passes))

    def crisp(self, driver2, base):
        """At a device pixel ratio of 2 every stage pixel is a 2 by 2 block of
        one colour on the screen."""
        page = Page(driver2, base)
        ref = self.reference('orbix3-crisp', 'orbix3', ['--seconds', '0'])
        page.open('orbix3')
        page.replay(ref.replayed())
        left, top, ratio = driver2.execute_script(
            'const r = document.querySelector(".zyn-image canvas").getBoundingClientRect();'
            'return [r.left, r.top, window.devicePixelRatio];')
        shot = os.path.join(self.workdir, 'crisp.png')
        driver2.save_screenshot(shot)
        width, height, rows = read_png(shot)
        _, _, expected = read_png(ref.picture)
        k = int(ratio)
        x0, y0 = int(round(left * ratio)), int(round(top * ratio))
        diff = 0
        for y in range(400 * k):
            row = rows[y0 + y]
            want = expected[y // k]
            for x in range(400 * k):
                if row[(x0 + x) * 3:(x0 + x) * 3 + 3] != want[(x // k) * 3:(x // k) * 3 + 3]:
                    diff += 1
        self.check('orbix3 crisp at ratio 2', ratio == 2 and diff == 0,
                   'ratio %s: %d of %d screen pixels differ from the stage pixels scaled by 2' %
                   (ratio, diff, (400 * k) ** 2))

    def fractional(self, driver3, base):
        """At a device pixel ratio of 1.5 the form is shown at 2 device pixels
        a pixel (scaled by 4/3), and a drag still lands on the stage pixels
        it is meant for."""
        page = Page(driver3, base)
        ref = self.reference('orbix3-drag-scaled', 'orbix3',
                             ['--drag', '157,395-250,150', '--at', '2', '--for', '0.5', '--seconds', '3'])
        page.open('orbix3')
        page.replay(ref.replayed())
        shown = driver3.execute_script(
            'const r = document.querySelector(".zyn-image canvas").getBoundingClientRect();'
            'return [r.width, window.devicePixelRatio];')
        width, height, rgba = page.pixels()
        diff = differing(read_png(ref.picture), width, height, rgba)
        self.check('orbix3 drag at ratio 1.5', abs(shown[0] * shown[1] - 800) < 0.5 and diff == 0,
                   'stage shown %.1f CSS pixels wide at ratio %s; %d of %d pixels differ after the drag' %
                   (shown[0], shown[1], diff, width * height))


def start_driver(args, scale=1.0):
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for a in ['--headless=new', '--window-size=1000,900', '--force-device-scale-factor=%g' % scale,
              '--autoplay-policy=no-user-gesture-required', '--disable-gpu', '--hide-scrollbars',
              '--disable-dev-shm-usage']:
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(args.chromedriver), options=options)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--pages', required=True, help='the web build\'s web-test folder')
    parser.add_argument('--snapshot', required=True, help='the native build\'s snapshot tool')
    parser.add_argument('--chromium', default='/usr/bin/chromium')
    parser.add_argument('--chromedriver', default='/usr/bin/chromedriver')
    args = parser.parse_args()

    server = serve(os.path.abspath(args.pages))
    base = 'http://127.0.0.1:%d' % server.server_address[1]
    with tempfile.TemporaryDirectory() as workdir:
        driver = start_driver(args)
        try:
            runner = Runner(args, driver, base, workdir)
            for name, program, snapshot_args in SCENARIOS:
                runner.scenario(name, program, snapshot_args, negative=name not in NO_NEGATIVE)
            runner.real_input()
            runner.keyboard()
            runner.error()
            runner.uploads()
            runner.loops()
            runner.midnight()
            driver2 = start_driver(args, scale=2)
            try:
                runner.crisp(driver2, base)
            finally:
                driver2.quit()
            driver3 = start_driver(args, scale=1.5)
            try:
                runner.fractional(driver3, base)
            finally:
                driver3.quit()
        finally:
            driver.quit()
            server.shutdown()
    print('web tests: %d passed, %d failed' % (runner.passed, runner.failed))
    return 0 if runner.failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
