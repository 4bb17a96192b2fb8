// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The page side of the web host (an emscripten JavaScript library): the
// elements that show the controls, the scheduling of idle passes, pointer
// and button input, Web Audio tones and the error dialog. The C++ side is
// WebHost.cpp; each zyn_js_* function here is one of its imports.

var LibraryZynWeb = {
  $ZynWeb__postset: 'Module["zynWeb"] = ZynWeb;',
  $ZynWeb: {
    elements: [],        // by control id: the element holding its children or picture
    forms: [],           // by form id: {root, title, client}
    mode: 'frame',       // 'frame': requestAnimationFrame; 'continuous': one task per pass
    started: false,      // the first pass is asked for once the page is built
    held: false,         // a test page holds the passes: the test runs them
    scheduled: false,
    presentScheduled: false,
    ended: false,
    exitStatus: null,
    passes: 0,
    sounds: [],          // {type, pass}: every sound asked for, in order
    errors: [],
    audio: null,
    scale: 1,
    channel: null,

    root: function() {
      var root = document.getElementById('zyn-root');
      if (!root) {
        root = document.createElement('main');
        root.id = 'zyn-root';
        document.body.appendChild(root);
      }
      return root;
    },

    // One picture pixel is a whole number of device pixels: the forms are
    // laid out at that many device pixels per form pixel.
    fitScale: function() {
      var dpr = window.devicePixelRatio || 1;
      var whole = Math.max(1, Math.round(dpr));
      ZynWeb.scale = whole / dpr;
      var root = ZynWeb.root();
      root.style.transform = ZynWeb.scale === 1 ? '' : 'scale(' + ZynWeb.scale + ')';
      root.style.transformOrigin = '0 0';
      // Ask again when the ratio changes (another screen, the page zoomed).
      var query = window.matchMedia('(resolution: ' + dpr + 'dppx)');
      var again = function() { query.removeEventListener('change', again); ZynWeb.fitScale(); };
      query.addEventListener('change', again);
    },

    // Client coordinates of a pointer event on the element of a control:
    // the displayed box mapped back to the control's size.
    clientPoint: function(el, e) {
      var r = el.getBoundingClientRect();
      var sx = r.width > 0 ? el.zynWidth / r.width : 1;
      var sy = r.height > 0 ? el.zynHeight / r.height : 1;
      return [Math.floor((e.clientX - r.left) * sx), Math.floor((e.clientY - r.top) * sy)];
    },

    shiftOf: function(e) {
      var s = 0;
      if (e.shiftKey) s |= 1;
      if (e.altKey) s |= 2;
      if (e.ctrlKey) s |= 4;
      if (e.buttons & 1) s |= 8;
      if (e.buttons & 2) s |= 16;
      if (e.buttons & 4) s |= 32;
      return s;
    },

    // DOM button numbers to the kit's: left 0, right 1, middle 2.
    buttonOf: function(e) {
      return e.button === 0 ? 0 : e.button === 2 ? 1 : e.button === 1 ? 2 : -1;
    },

    listenPointer: function(el, id) {
      var send = function(kind, e) {
        e.stopPropagation();
        if (ZynWeb.ended) return;
        var p = ZynWeb.clientPoint(el, e);
        var button = kind === 1 ? 0 : ZynWeb.buttonOf(e);
        if (button < 0) return;
        var capture = _zyn_web_pointer(id, kind, button, ZynWeb.shiftOf(e), p[0], p[1]);
        if (capture && el.setPointerCapture && e.pointerId !== undefined) {
          try { el.setPointerCapture(e.pointerId); } catch (err) { /* a synthetic pointer */ }
        }
      };
      el.addEventListener('pointerdown', function(e) { e.preventDefault(); send(0, e); });
      el.addEventListener('pointermove', function(e) { send(1, e); });
      el.addEventListener('pointerup', function(e) { send(2, e); });
      el.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    },

    // --- passes

    request: function() {
      if (!ZynWeb.started || ZynWeb.ended || ZynWeb.held || ZynWeb.scheduled) return;
      ZynWeb.scheduled = true;
      if (ZynWeb.mode === 'continuous')
        ZynWeb.channel.port2.postMessage(0);
      else
        requestAnimationFrame(ZynWeb.run);
    },

    run: function() {
      ZynWeb.scheduled = false;
      var continuous = ZynWeb.mode === 'continuous';
      ZynWeb.passes++;  // sounds are recorded with the number of passes begun
      var result = _zyn_web_pass(continuous ? 0 : 1);
      if (continuous && !ZynWeb.presentScheduled) {
        ZynWeb.presentScheduled = true;
        requestAnimationFrame(ZynWeb.present);
      }
      if (result === 0) ZynWeb.request();
    },

    // The continuous loop shows its latest frame at each display refresh.
    present: function() {
      ZynWeb.presentScheduled = false;
      if (!ZynWeb.ended) _zyn_web_present();
    },

    // --- sounds

    unlockAudio: function() {
      if (ZynWeb.audio) {
        if (ZynWeb.audio.state === 'suspended') ZynWeb.audio.resume();
        return;
      }
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        ZynWeb.audio = new Context();
        if (ZynWeb.audio.state === 'suspended') ZynWeb.audio.resume();
      } catch (err) {
        ZynWeb.audio = null;
      }
    },

    // The information sound: two short rising sine tones; the default sound:
    // one lower, rounder tone.
    // One pass as the loop runs it, for a test page's test.
    testPass: function() {
      ZynWeb.passes++;
      return _zyn_web_pass(1);
    },

    tone: function(type) {
      var ctx = ZynWeb.audio;
      if (!ctx || ctx.state !== 'running') return;
      var notes = type === 0x40 ? [[880, 0, 0.09], [1318.5, 0.09, 0.16]] : [[440, 0, 0.22]];
      var t0 = ctx.currentTime;
      for (var i = 0; i < notes.length; i++) {
        var osc = ctx.createOscillator(), gain = ctx.createGain();
        osc.type = type === 0x40 ? 'sine' : 'triangle';
        osc.frequency.value = notes[i][0];
        var start = t0 + notes[i][1], end = start + notes[i][2];
        gain.gain.setValueAtTime(0.0001, start);
        gain.gain.exponentialRampToValueAtTime(0.25, start + 0.01);
        gain.gain.exponentialRampToValueAtTime(0.0001, end);
        osc.connect(gain);
        gain.connect(ctx.destination);
        osc.start(start);
        osc.stop(end + 0.02);
      }
    },
  },

  // A test page started with ?hold=DAYS: the clock stands at DAYS from the
  // start and no pass runs unless the test runs it (ZynWeb.testPass).
  zyn_js_test_hold: function() {
    var held = new URLSearchParams(location.search).get('hold');
    if (held === null || held === '') return -1;
    var days = Number(held);
    return isFinite(days) && days >= 0 ? days : -1;
  },

  zyn_js_time_of_day_ms: function() {
    var d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  },

  zyn_js_create__deps: ['$ZynWeb'],
  zyn_js_create: function(id, kind, parent, name) {
    if (kind === -1) {  // move to another parent
      var moved = ZynWeb.elements[id];
      var to = ZynWeb.elements[parent];
      if (moved && to) to.appendChild(moved.zynOuter || moved);
      return;
    }
    var el, outer;
    var label = name ? UTF8ToString(name) : '';
    if (kind === 0) {
      var root = document.createElement('section');
      root.className = 'zyn-form';
      var title = document.createElement('h1');
      title.className = 'zyn-title';
      var client = document.createElement('div');
      client.className = 'zyn-client';
      root.appendChild(title);
      root.appendChild(client);
      ZynWeb.root().appendChild(root);
      ZynWeb.forms[id] = {root: root, title: title, client: client};
      el = client;
      outer = root;
      ZynWeb.listenPointer(client, id);
    } else if (kind === 2) {
      el = document.createElement('div');
      el.className = 'zyn-image';
      var canvas = document.createElement('canvas');
      canvas.width = 0;
      canvas.height = 0;
      canvas.setAttribute('role', 'img');
      el.appendChild(canvas);
      el.zynCanvas = canvas;
      ZynWeb.listenPointer(el, id);
    } else if (kind === 3) {
      el = document.createElement('span');
      el.className = 'zyn-label';
      ZynWeb.listenPointer(el, id);
    } else if (kind === 4) {
      el = document.createElement('button');
      el.type = 'button';
      el.className = 'zyn-button';
      el.addEventListener('click', function(e) {
        e.stopPropagation();
        if (!ZynWeb.ended) _zyn_web_click(id);
      });
      el.addEventListener('pointerdown', function(e) { e.stopPropagation(); });
      el.addEventListener('pointermove', function(e) { e.stopPropagation(); });
      el.addEventListener('pointerup', function(e) { e.stopPropagation(); });
    } else {
      el = document.createElement('div');
      el.className = 'zyn-container';
      ZynWeb.listenPointer(el, id);
    }
    if (label) el.dataset.name = label;
    el.zynWidth = 0;
    el.zynHeight = 0;
    if (outer) outer.zynClient = el;
    el.zynOuter = outer || el;
    ZynWeb.elements[id] = el;
    var parentEl = ZynWeb.elements[parent];
    if (kind !== 0 && parentEl) parentEl.appendChild(el);
    if (kind === 2) {  // a screen reader names the picture after its form
      var form = el.closest('.zyn-form');
      if (form && form.getAttribute('aria-label')) el.zynCanvas.setAttribute('aria-label', form.getAttribute('aria-label'));
    }
  },

  zyn_js_remove: function(id) {
    var el = ZynWeb.elements[id];
    if (!el) return;
    var outer = el.zynOuter || el;
    if (outer.parentNode) outer.parentNode.removeChild(outer);
    ZynWeb.elements[id] = null;
    ZynWeb.forms[id] = null;
  },

  zyn_js_bounds: function(id, left, top, width, height) {
    var el = ZynWeb.elements[id];
    if (!el) return;
    el.zynWidth = width;
    el.zynHeight = height;
    if (ZynWeb.forms[id]) {  // a form: the client area's size; the page places the box
      el.style.width = width + 'px';
      el.style.height = height + 'px';
      return;
    }
    el.style.left = left + 'px';
    el.style.top = top + 'px';
    el.style.width = width + 'px';
    el.style.height = height + 'px';
  },

  zyn_js_visible: function(id, visible) {
    var el = ZynWeb.elements[id];
    if (el) (el.zynOuter || el).hidden = !visible;
  },

  zyn_js_enabled: function(id, enabled) {
    var el = ZynWeb.elements[id];
    if (el && el.tagName === 'BUTTON') el.disabled = !enabled;
  },

  zyn_js_text: function(id, text) {
    var s = UTF8ToString(text);
    var form = ZynWeb.forms[id];
    if (form) {
      form.title.textContent = s;
      form.root.setAttribute('aria-label', s);
      if (!ZynWeb.titled) {
        document.title = s;
        ZynWeb.titled = true;
      }
      var canvases = form.client.querySelectorAll('canvas');
      for (var i = 0; i < canvases.length; i++) canvases[i].setAttribute('aria-label', s);
      return;
    }
    var el = ZynWeb.elements[id];
    if (el) el.textContent = s;
  },

  zyn_js_form_style: function(id, family, pixels, style, color, background) {
    var form = ZynWeb.forms[id];
    if (!form) return;
    var name = UTF8ToString(family);
    var s = form.client.style;
    // "System" is the desktop's own font: the page's system font stands in.
    s.fontFamily = (name ? '"' + name.replace(/"/g, '') + '", ' : '') + 'system-ui, "DejaVu Sans", sans-serif';
    s.fontSize = (pixels > 0 ? pixels : 13) + 'px';
    s.fontWeight = style & 1 ? 'bold' : 'normal';
    s.fontStyle = style & 2 ? 'italic' : 'normal';
    var deco = [];
    if (style & 4) deco.push('underline');
    if (style & 8) deco.push('line-through');
    s.textDecoration = deco.length ? deco.join(' ') : 'none';
    var css = function(rgb) {  // 0x00BBGGRR
      return 'rgb(' + (rgb & 255) + ',' + ((rgb >> 8) & 255) + ',' + ((rgb >> 16) & 255) + ')';
    };
    if (color >= 0) s.color = css(color);
    if (background >= 0) s.backgroundColor = css(background);
  },

  zyn_js_tab_order: function(id, order) {
    var el = ZynWeb.elements[id];
    if (!el) return;
    // The buttons come first in the page's tab order, in their form order.
    el.tabIndex = order + 1;
  },

  zyn_js_image_size: function(id, width, height, left, top, shownWidth, shownHeight) {
    var el = ZynWeb.elements[id];
    if (!el) return;
    var canvas = el.zynCanvas;
    // Setting a canvas's size clears it: only when it changes.
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = shownWidth + 'px';
    canvas.style.height = shownHeight + 'px';
    el.zynImage = null;
  },

  zyn_js_put: function(id, rgba, width, height, x, y, w, h) {
    var el = ZynWeb.elements[id];
    if (!el) return;
    // One ImageData over the canvas's copy in the module's memory, made again
    // only when the memory has grown or the copy moved; each upload sends
    // just the changed rectangle of it.
    var img = el.zynImage;
    if (!img || el.zynImagePtr !== rgba || img.data.buffer !== HEAPU8.buffer || img.width !== width ||
        img.height !== height) {
      img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      el.zynImage = img;
      el.zynImagePtr = rgba;
      if (!el.zynContext) {
        el.zynContext = el.zynCanvas.getContext('2d', {alpha: false});
      }
      el.zynContext.imageSmoothingEnabled = false;
    }
    el.zynContext.putImageData(img, 0, 0, x, y, w, h);
  },

  zyn_js_start: function(testHooks) {
    var params = new URLSearchParams(location.search);
    ZynWeb.mode = params.get('loop') === 'continuous' ? 'continuous' : 'frame';
    ZynWeb.held = !!testHooks && params.has('hold');
    if (ZynWeb.mode === 'continuous') {
      // A message to itself is a task of its own: the page's events and
      // painting run between two passes, with no timer's minimum delay.
      ZynWeb.channel = new MessageChannel();
      ZynWeb.channel.port1.onmessage = ZynWeb.run;
    }
    // Browsers keep audio silent until the page's first press or key.
    var unlock = function() { ZynWeb.unlockAudio(); };
    window.addEventListener('pointerdown', unlock, true);
    window.addEventListener('keydown', unlock, true);
    ZynWeb.fitScale();
    document.body.dataset.state = 'running';
    ZynWeb.started = true;
    ZynWeb.request();
  },

  zyn_js_request_pass: function() { ZynWeb.request(); },

  zyn_js_ended: function(code) {
    ZynWeb.ended = true;
    ZynWeb.exitStatus = code;
    Module['zynExitStatus'] = code;
    document.body.dataset.exitStatus = String(code);
    document.body.dataset.state = 'ended';
    var buttons = document.querySelectorAll('#zyn-root button');
    for (var i = 0; i < buttons.length; i++) buttons[i].disabled = true;
  },

  zyn_js_error: function(title, text) {
    var t = UTF8ToString(title), s = UTF8ToString(text);
    ZynWeb.errors.push(s);
    var dialog = document.getElementById('zyn-error');
    if (!dialog) {
      dialog = document.createElement('dialog');
      dialog.id = 'zyn-error';
      dialog.setAttribute('role', 'alertdialog');
      dialog.innerHTML = '<form method="dialog"><h2></h2><p class="zyn-message"></p>' +
                         '<button value="ok" autofocus>OK</button></form>';
      document.body.appendChild(dialog);
    }
    dialog.querySelector('h2').textContent = t;
    dialog.querySelector('.zyn-message').textContent = s;
    if (typeof dialog.showModal === 'function' && !dialog.open)
      dialog.showModal();
    else
      dialog.setAttribute('open', '');
  },

  zyn_js_beep: function(type) {
    ZynWeb.sounds.push({type: type, pass: ZynWeb.passes});
    if (ZynWeb.sounds.length > 10000) ZynWeb.sounds.splice(0, 5000);
    ZynWeb.tone(type);
  },
};

autoAddDeps(LibraryZynWeb, '$ZynWeb');
mergeInto(LibraryManager.library, LibraryZynWeb);
