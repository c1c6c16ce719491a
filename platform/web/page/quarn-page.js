// The page around the game: it shows the frames the program hands over, turns the page's pointer,
// key, history and visibility events into the program's input, plays sounds with Web Audio and
// keeps /save in IndexedDB (the program fetches by itself, platform/web/WebFetchTransport). URL options: lang, script (a script file to run, as
// `quarn --headless --script` runs it), config-url, online-url, r (WxH), instant.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const screen = document.getElementById('screen');
  const context2d = screen.getContext('2d');
  const note = document.getElementById('note');
  const dpr = () => window.devicePixelRatio || 1;
  let imageData = null;
  let running = false;

  function commandLine() {
    const args = [];
    if (params.get('lang')) args.push('--lang', params.get('lang'));
    if (params.get('config-url')) args.push('--config-url', params.get('config-url'));
    if (params.get('online-url')) args.push('--online-url', params.get('online-url'));
    if (params.get('r')) args.push('-r', params.get('r'));
    if (params.has('instant')) args.push('-instant');
    if (params.get('script')) args.push('--script', '/script.txt');
    return args;
  }

  // ---- saves: /save lives in IndexedDB; whatever a frame wrote there is stored right after it.
  // IndexedDB finishes nothing for a page that is going away (closed, reloaded), so on leaving, the
  // files not stored yet go into a journal in localStorage, which writes at once; the next start
  // applies it before the game reads its save, and drops it once IndexedDB has those files.
  const SAVE_DIR = '/save';
  const JOURNAL = 'quarn-save-journal';
  const saves = {dirty: false, syncing: false, changed: new Set(), inFlight: new Set(), waiters: [],
                 failures: 0, journalled: false};

  function storeSaves() {
    if (!saves.dirty || saves.syncing) return;
    saves.dirty = false;
    saves.syncing = true;
    saves.inFlight = new Set(saves.changed);
    saves.changed.clear();
    Module.FS.syncfs(false, error => {
      saves.syncing = false;
      if (error) {
        saves.failures++;
        saves.dirty = true;
        saves.inFlight.forEach(path => saves.changed.add(path));
        console.error('quarn: the saves could not be stored', error);
      }
      saves.inFlight.clear();
      if (saves.dirty) {
        storeSaves();
        return;
      }
      if (saves.journalled && saves.changed.size === 0) {
        localStorage.removeItem(JOURNAL);
        saves.journalled = false;
      }
      const waiters = saves.waiters.splice(0);
      waiters.forEach(resolve => resolve());
    });
  }

  function bytesToBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function base64ToBytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // On leaving: the files written since the last stored sync, into the journal (null: removed).
  function journalSaves() {
    const paths = new Set([...saves.changed, ...saves.inFlight]);
    if (paths.size === 0) return;
    let journal = {};
    try { journal = JSON.parse(localStorage.getItem(JOURNAL) || '{}') || {}; } catch (e) { journal = {}; }
    paths.forEach(path => {
      try {
        if (Module.FS.isDir(Module.FS.stat(path).mode)) return;
        journal[path] = bytesToBase64(Module.FS.readFile(path));
      } catch (e) {
        journal[path] = null;
      }
    });
    try {
      localStorage.setItem(JOURNAL, JSON.stringify(journal));
    } catch (error) {
      console.error('quarn: the saves could not be kept on leaving', error);
    }
  }

  function applyJournal(FS) {
    let journal;
    try { journal = JSON.parse(localStorage.getItem(JOURNAL) || 'null'); } catch (e) { journal = null; }
    if (!journal) return;
    Object.keys(journal).forEach(path => {
      if (!path.startsWith(SAVE_DIR + '/')) return;
      try {
        if (journal[path] === null) {
          try { FS.unlink(path); } catch (e) { /* already gone */ }
        } else {
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, base64ToBytes(journal[path]));
        }
      } catch (error) {
        console.error('quarn: cannot restore ' + path, error);
      }
    });
    saves.journalled = true;
  }

  function watchSaves(FS) {
    const inSaves = path => typeof path === 'string' && path.startsWith(SAVE_DIR + '/');
    const mark = (name, pathsOf) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        pathsOf(arguments).filter(inSaves).forEach(path => { saves.changed.add(path); saves.dirty = true; });
        return result;
      };
    };
    mark('write', a => [a[0] && a[0].path]);
    mark('rename', a => [a[0], a[1]]);
    mark('unlink', a => [a[0]]);
    mark('truncate', a => [a[0]]);
    mark('ftruncate', a => { const stream = FS.getStream(a[0]); return [stream && stream.path]; });
  }

  // ---- sound
  const audio = {
    context: null, buffers: new Map(), playing: new Map(), started: 0,
    ctx() {
      if (!this.context) {
        const AC = window.AudioContext || window.webkitAudioContext;
        if (AC) this.context = new AC();
      }
      return this.context;
    },
    preload(path) {
      if (this.buffers.has(path)) return 1;
      let bytes;
      try { bytes = Module.FS.readFile(path); } catch (e) { return 0; }
      const ctx = this.ctx();
      if (!ctx) return 1;
      const entry = {buffer: null};
      this.buffers.set(path, entry);
      ctx.decodeAudioData(bytes.slice().buffer).then(buffer => { entry.buffer = buffer; },
        () => { console.warn('quarn: cannot decode ' + path); });
      return 1;
    },
    uncache(path) { this.buffers.delete(path); },
    uncacheAll() { this.buffers.clear(); },
    play(id, path, loop, volume) {
      if (!this.preload(path)) return 0;
      const ctx = this.ctx();
      const entry = this.buffers.get(path);
      const sound = {path, loop, gain: null, source: null, offset: 0, started: 0, paused: false, active: true};
      this.playing.set(id, sound);
      // Before the first touch the context is not running: the sound is skipped rather than kept
      // for later. So is a sound whose decoding has not finished yet.
      if (!ctx || ctx.state !== 'running' || !entry.buffer) { sound.active = false; return 1; }
      sound.gain = ctx.createGain();
      sound.gain.gain.value = volume;
      sound.gain.connect(ctx.destination);
      this._start(sound, 0);
      return 1;
    },
    _start(sound, offset) {
      const ctx = this.ctx();
      const entry = this.buffers.get(sound.path);
      if (!entry || !entry.buffer) { sound.active = false; return; }
      const source = ctx.createBufferSource();
      source.buffer = entry.buffer;
      source.loop = sound.loop;
      source.connect(sound.gain);
      source.onended = () => { if (sound.source === source && !sound.paused) sound.active = false; };
      sound.source = source;
      sound.offset = offset;
      sound.started = ctx.currentTime;
      source.start(0, offset % entry.buffer.duration);
      this.started++;
    },
    setVolume(id, volume) { const s = this.playing.get(id); if (s && s.gain) s.gain.gain.value = volume; },
    stop(id) {
      const s = this.playing.get(id);
      if (!s) return;
      this.playing.delete(id);
      s.active = false;
      if (s.source) { s.source.onended = null; try { s.source.stop(); } catch (e) {} }
    },
    pause(id) {
      const s = this.playing.get(id);
      if (!s || !s.source || s.paused || !s.active) return;
      s.paused = true;
      s.offset += this.ctx().currentTime - s.started;
      s.source.onended = null;
      try { s.source.stop(); } catch (e) {}
    },
    resume(id) {
      const s = this.playing.get(id);
      if (!s || !s.paused) return;
      s.paused = false;
      this._start(s, s.offset);
    },
    isActive(id) {
      const s = this.playing.get(id);
      if (!s) return 0;
      if (!s.active) this.playing.delete(id);
      return s.active ? 1 : 0;
    },
    // Browsers start sound only from a touch or a key.
    unlock() { const ctx = this.ctx(); if (ctx && ctx.state !== 'running') ctx.resume(); },
  };

  // ---- showing frames
  function pageSize() {
    return [Math.round(window.innerWidth * dpr()), Math.round(window.innerHeight * dpr())];
  }

  function show(pixels, width, height, scale, left, bottom, frameWidth, frameHeight, background) {
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
      imageData = null;
    }
    if (!imageData) imageData = context2d.createImageData(width, height);
    imageData.data.set(pixels);
    context2d.putImageData(imageData, 0, 0);
    const ratio = dpr();
    const [pageWidth, pageHeight] = pageSize();
    let top;
    if (frameWidth === pageWidth && frameHeight === pageHeight) {
      // Where the game put it, so that a touch lands on what it shows.
      top = frameHeight - bottom - height * scale;
    } else {
      // A frame of its own size (-r or a script): the largest whole factor that fits, centred.
      scale = Math.max(1, Math.floor(Math.min(pageWidth / width, pageHeight / height)));
      left = Math.floor((pageWidth - width * scale) / 2);
      top = Math.floor((pageHeight - height * scale) / 2);
    }
    screen.style.width = (width * scale / ratio) + 'px';
    screen.style.height = (height * scale / ratio) + 'px';
    screen.style.left = (left / ratio) + 'px';
    screen.style.top = (top / ratio) + 'px';
    const colour = '#' + (background >>> 8).toString(16).padStart(6, '0');
    if (document.body.style.background !== colour) document.body.style.background = colour;
  }

  // ---- input
  const PHASES = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
  function onPointer(event) {
    audio.unlock();
    if (!running) return;
    if (event.type === 'pointerdown' && event.target.setPointerCapture) {
      try { event.target.setPointerCapture(event.pointerId); } catch (e) {}
    }
    const ratio = dpr();
    Module._quarn_web_pointer(PHASES[event.type], event.pointerId, event.pointerType === 'mouse' ? 1 : 0,
                              event.button, event.clientX * ratio, event.clientY * ratio);
    event.preventDefault();
  }
  Object.keys(PHASES).forEach(type => window.addEventListener(type, onPointer, {passive: false}));
  window.addEventListener('contextmenu', event => event.preventDefault());

  // Keys the game reads; the browser keeps the others (F5, F12, shortcuts with Ctrl ...).
  const GAME_KEY = /^(Escape|Backspace|Tab|Enter| |Arrow(Left|Right|Up|Down)|[a-zA-Z0-9])$/;
  function onKey(event) {
    audio.unlock();
    if (!running || event.ctrlKey || event.metaKey || event.altKey) return;
    if (!GAME_KEY.test(event.key)) return;
    event.preventDefault();
    if (event.repeat) return;
    Module.ccall('quarn_web_key', null, ['string', 'number'], [event.key, event.type === 'keydown' ? 1 : 0]);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  // The browser's back navigation is the back key: a guard entry in the history takes it.
  let guarded = false;
  function guardHistory() {
    if (!guarded) { history.pushState({quarn: 'guard'}, ''); guarded = true; }
  }
  window.addEventListener('popstate', () => {
    guarded = false;
    if (!running) return;
    Module.ccall('quarn_web_key', null, ['string', 'number'], ['BrowserBack', 1]);
    Module.ccall('quarn_web_key', null, ['string', 'number'], ['BrowserBack', 0]);
    if (running) guardHistory();
  });

  window.addEventListener('resize', () => { if (running) Module._quarn_web_resize(...pageSize()); });
  const hidden = flag => { if (running) Module._quarn_web_visibility(flag ? 1 : 0); };
  document.addEventListener('visibilitychange', () => hidden(document.visibilityState === 'hidden'));
  window.addEventListener('pagehide', () => { hidden(true); journalSaves(); });
  window.addEventListener('pageshow', () => hidden(document.visibilityState === 'hidden'));

  // ---- what tests and the page call
  let scriptResolve;
  const scriptResult = new Promise(resolve => { scriptResolve = resolve; });
  window.quarn = {
    // Runs a script in the running game at fixed 1/60 s frames; resolves with {code, message, frames, ended}.
    run(text) {
      Module.ccall('quarn_web_run_script', 'number', ['string'], [text]);
      return window.quarn.lastScript;
    },
    // The result of the script of the URL (?script=...).
    scriptResult,
    lastScript: null,
    // Resolves once everything written to /save so far is in IndexedDB.
    stored() {
      if (!saves.dirty && !saves.syncing) return Promise.resolve();
      const done = new Promise(resolve => saves.waiters.push(resolve));
      storeSaves();
      return done;
    },
    readFile(path) { return Array.from(Module.FS.readFile(path)); },
    started: false,
    ended: false,
    saveFailures: () => saves.failures,
    // The sound context's state and how many sounds have started in it.
    audio: () => ({state: audio.context ? audio.context.state : 'none', started: audio.started}),
  };

  // ---- the program
  window.Module = {
    arguments: commandLine(),
    canvas: screen,
    print: text => console.log(text),
    printErr: text => console.warn(text),
    quarnPageSize: pageSize,
    quarnShow: show,
    quarnAudio: audio,
    quarnFrameDone: storeSaves,
    quarnScriptDone(code, message, frames, ended) {
      const result = {code, message, frames, ended};
      window.quarn.lastScript = result;
      scriptResolve(result);
    },
    // The game quit (the back key on its main menu), as an app closes on a phone: the page says so,
    // and a tap starts it again.
    quarnEnded() {
      running = false;
      window.quarn.ended = true;
      storeSaves();
      if (params.get('script')) return;
      note.textContent = 'Quarn has closed. Tap to play again.';
      window.addEventListener('pointerup', () => location.reload(), {once: true});
    },
    setStatus: text => { if (!window.quarn.started) note.textContent = text ? 'Loading…' : ''; },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(SAVE_DIR);
      FS.mount(Module.IDBFS, {}, SAVE_DIR);
      Module.addRunDependency('quarn-saves');
      FS.syncfs(true, error => {
        if (error) console.error('quarn: the saves could not be read', error);
        watchSaves(FS);
        applyJournal(FS);
        Module.removeRunDependency('quarn-saves');
      });
      const script = params.get('script');
      if (script) {
        Module.addRunDependency('quarn-script');
        fetch(script, {cache: 'no-store'}).then(r => r.ok ? r.text() : Promise.reject(r.status))
          .then(text => FS.writeFile('/script.txt', text))
          .catch(error => console.error('quarn: cannot fetch the script ' + script, error))
          .finally(() => Module.removeRunDependency('quarn-script'));
      }
    }],
    onRuntimeInitialized() {
      note.textContent = '';
      running = true;
      window.quarn.started = true;
      if (!params.get('script')) guardHistory();
      Module.callMain(Module.arguments);
    },
  };

  if ('serviceWorker' in navigator && !params.has('no-sw')) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(error => console.warn('quarn: no service worker', error));
    });
  }
})();
