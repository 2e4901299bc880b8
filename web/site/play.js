// The play page: one of the three programs (?p=knuffix, knuffix2 or
// pxfedit; ?args=... its command line) with its screen, text and sound.
// The web host inside the program calls Module.knuffixPage and
// Module.knuffixAudio; nothing here is fetched from another host.
'use strict';
(function () {
  var params = new URLSearchParams(location.search);
  var programs = ['knuffix', 'knuffix2', 'pxfedit'];
  var program = programs.indexOf(params.get('p')) >= 0 ? params.get('p') : 'knuffix';
  var canvas = document.getElementById('screen');
  var textBlock = document.getElementById('text');
  var frame = document.createElement('canvas');  // the screen at its own size
  var frameContext = frame.getContext('2d');
  var context = canvas.getContext('2d', { alpha: false });
  var maxTextLines = 400;

  // Sizes the canvas to the largest whole-number enlargement of the mode
  // that fits (sharp pixels), whose CSS height then stretches it to 4:3.
  function fit() {
    var w = frame.width, h = frame.height;
    if (!w || !h) return;
    var ratio = window.devicePixelRatio || 1;
    var area = document.getElementById('screen-area');
    var availW = Math.max(area.clientWidth, w) * ratio;
    var availH = Math.max(window.innerHeight - 24, h) * ratio;
    var shownH = w * 3 / 4;  // the height a mode has on a 4:3 screen
    var k = Math.max(1, Math.floor(Math.min(availW / w, availH / shownH)));
    if (canvas.width !== w * k || canvas.height !== h * k) {
      canvas.width = w * k;
      canvas.height = h * k;
    }
    canvas.style.width = (w * k / ratio) + 'px';
    canvas.style.height = (shownH * k / ratio) + 'px';
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  var stats = { frames: 0, drawMs: 0 };
  var page = {
    stats: stats,
    showFrame: function (rgba, w, h) {
      var start = performance.now();
      if (frame.width !== w || frame.height !== h) {
        frame.width = w;
        frame.height = h;
        fit();
      }
      frameContext.putImageData(new ImageData(rgba, w, h), 0, 0);
      draw();
      stats.frames++;
      stats.drawMs += performance.now() - start;
    },
    showGraphics: function (on) {
      document.body.classList.toggle('graphics', on);
      if (on) canvas.focus();
    },
    text: function (s) {
      var lines = (textBlock.textContent + s).split('\n');
      if (lines.length > maxTextLines) lines = lines.slice(lines.length - maxTextLines);
      textBlock.textContent = lines.join('\n');
      textBlock.scrollTop = textBlock.scrollHeight;
    },
    finished: function () {
      document.body.classList.remove('graphics');
      document.body.classList.add('finished');
      page.text('\n\u2014 Programm beendet. Neu laden startet es wieder. \u2014\n');
      Module.knuffixSaveFiles();
    }
  };

  // The sound card's blocks, each an AudioBuffer at the card's rate (the
  // browser resamples), started back to back on the context's clock. The
  // lead over the clock is kept near its target by leaving out or repeating
  // up to one sample in 64, so the board's clock and the device's cannot
  // drift apart; beyond the bound (a tab in the background) a block is left
  // out. Browsers keep a context suspended until the first click or key.
  var targetLead = 0.06, slack = 0.02, minLead = 0.01, maxLead = 0.25;
  var audio = {
    context: null, analyser: null, next: 0,
    blocks: 0, refused: 0, peak: 0,
    open: function () {
      if (audio.context || !window.AudioContext) return;
      audio.context = new AudioContext();
      audio.analyser = audio.context.createAnalyser();
      audio.analyser.fftSize = 2048;
      audio.analyser.connect(audio.context.destination);
    },
    resume: function () {
      if (audio.context && audio.context.state !== 'running') audio.context.resume();
    },
    play: function (bytes, rate) {
      var ctx = audio.context;
      if (!ctx || ctx.state !== 'running') { audio.refused++; return; }
      var now = ctx.currentTime;
      if (audio.next < now + minLead) audio.next = now + targetLead;
      var lead = audio.next - now;
      if (lead > maxLead) { audio.refused++; return; }
      var n = bytes.length, error = lead - targetLead;
      if (Math.abs(error) > slack) n += Math.round(error > 0 ? -(n / 64) : n / 64);
      var buffer = ctx.createBuffer(1, n, rate);
      var out = buffer.getChannelData(0);
      var peak = 0;
      for (var i = 0; i < n; i++) {
        var v = (bytes[Math.min(i, bytes.length - 1)] - 128) / 128;
        out[i] = v;
        peak = Math.max(peak, Math.abs(v));
      }
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.analyser);
      source.start(audio.next);
      audio.next += n / rate;
      audio.blocks++;
      audio.peak = Math.max(audio.peak, peak);
    },
    // The largest amplitude handed to Web Audio since the last call.
    takePeak: function () {
      var p = audio.peak;
      audio.peak = 0;
      return p;
    },
    // The largest amplitude at the output now, as the analyser hears it.
    outputPeak: function () {
      if (!audio.analyser) return 0;
      var data = new Float32Array(audio.analyser.fftSize);
      audio.analyser.getFloatTimeDomainData(data);
      var p = 0;
      for (var i = 0; i < data.length; i++) p = Math.max(p, Math.abs(data[i]));
      return p;
    }
  };
  ['pointerdown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, audio.resume, true);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  window.addEventListener('resize', fit);

  window.Module = {
    arguments: (params.get('args') || '').split(' ').filter(Boolean),
    knuffixProgram: program,
    knuffixPage: page,
    knuffixAudio: audio,
    print: function (s) { page.text(s + '\n'); },
    printErr: function (s) { page.text(s + '\n'); console.warn(s); },
    onRuntimeInitialized: function () { document.body.classList.add('running'); }
  };

  document.title = { knuffix: 'Knuffix', knuffix2: 'Knuffix (zweite Fassung)', pxfedit: 'pxfedit' }[program];
  // The data package first (it registers the files), then the program.
  function load(src, then) {
    var script = document.createElement('script');
    script.src = src;
    script.onload = then;
    document.body.appendChild(script);
  }
  load('game-data.js', function () { load(program + '.js'); });
})();
