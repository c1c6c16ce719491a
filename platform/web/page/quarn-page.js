// The page around the game: it shows the frames the program hands over, turns the page's pointer,
// key, history and visibility events into the program's input, plays sounds with Web Audio and
// keeps /save in IndexedDB (the program fetches by itself, platform/web/WebFetchTransport). It
// downloads the program and its data itself, for the loading bar, and the music once the menu is
// up. URL options: lang, date, script (a script file to run, as `quarn --headless --script` runs
// it), config-url, online-url, r (WxH), instant, no-sw.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const screen = document.getElementById('screen');
  const context2d = screen.getContext('2d');
  const note = document.getElementById('note');
  const loading = self.quarnLoading;
  // The build's file names (hashed) and sizes, from index.html; a page without them uses plain names.
  const files = self.quarnFiles || {names: {}, sizes: {}};
  const fileUrl = name => files.names[name] || name;
  const MUSIC = '/data/sounds/music.ogg';
  const dpr = () => window.devicePixelRatio || 1;
  let running = false;

  function commandLine() {
    const args = [];
    if (params.get('lang')) args.push('--lang', params.get('lang'));
    if (params.get('config-url')) args.push('--config-url', params.get('config-url'));
    const online = onlineAddress();
    if (online) args.push('--online-url', online);
    if (params.get('r')) args.push('-r', params.get('r'));
    if (params.get('date')) args.push('--date', params.get('date'));
    if (params.has('instant')) args.push('-instant');
    if (params.get('script')) args.push('--script', '/script.txt');
    return args;
  }

  // The game server: online-url= (empty: none), else the page's own origin when the game server
  // handed the page out (quarn-server --web marks it so), else none: the local account, and no
  // request to anyone. A mark costs nothing to look for; a request would fail on a plain host.
  function onlineAddress() {
    if (params.has('online-url')) return params.get('online-url');
    const mark = document.querySelector('meta[name="quarn-online-url"]');
    if (!mark) return '';
    try {
      const url = new URL(mark.content, location.href);
      return /^https?:$/.test(url.protocol) ? url.href.replace(/\/+$/, '') : '';
    } catch (e) {
      return '';
    }
  }

  // ---- saves: /save lives in IndexedDB; whatever a frame wrote there is stored right after it.
  // IndexedDB finishes nothing for a page that is going away (closed, reloaded), so on leaving, the
  // files not stored yet go into a journal in localStorage, which writes at once; the next start
  // applies it before the game reads its save, and drops it once IndexedDB has those files.
  const SAVE_DIR = '/save';
  const JOURNAL = 'quarn-save-journal';
  // Bounds of what is restored: the game's own files lie a few folders deep, with short names.
  const MAX_SAVE_DEPTH = 8;
  const MAX_SAVE_PATH = 512;
  const MAX_SAVE_FILE = 16 << 20;
  const JOURNAL_BUDGET_MS = 500;
  const DIR_MODE = 0o40777;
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

  // A path the page restores: under /save, already normal (no empty, "." or ".." part), within bounds.
  function isSavePath(path) {
    if (typeof path !== 'string' || path.length > MAX_SAVE_PATH || !path.startsWith(SAVE_DIR + '/')) return false;
    const parts = path.slice(SAVE_DIR.length + 1).split('/');
    return parts.length <= MAX_SAVE_DEPTH && parts.every(part => part !== '' && part !== '.' && part !== '..');
  }

  // Applies what the last visit could not store. Whatever the journal holds, the page starts: bad
  // paths are passed over, a failing entry is logged, and the work stops at a time budget. What was
  // not applied is dropped from the journal, so it cannot stop the next start either.
  function applyJournal(FS) {
    let journal;
    try { journal = JSON.parse(localStorage.getItem(JOURNAL) || 'null'); } catch (e) { journal = null; }
    if (!journal || typeof journal !== 'object' || Array.isArray(journal)) {
      if (journal !== null) localStorage.removeItem(JOURNAL);
      return;
    }
    const applied = {};
    const deadline = performance.now() + JOURNAL_BUDGET_MS;
    let dropped = 0;
    for (const path of Object.keys(journal)) {
      const bytes = journal[path];
      if (performance.now() > deadline || !isSavePath(path) || (bytes !== null && typeof bytes !== 'string')) {
        dropped++;
        continue;
      }
      try {
        if (bytes === null) {
          try { FS.unlink(path); } catch (e) { /* already gone */ }
        } else {
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, base64ToBytes(bytes));
        }
        applied[path] = bytes;
      } catch (error) {
        dropped++;
        console.error('quarn: cannot restore ' + path, error);
      }
    }
    if (dropped) {
      console.error('quarn: ' + dropped + ' entries of the journal were not restored');
      try {
        if (Object.keys(applied).length) localStorage.setItem(JOURNAL, JSON.stringify(applied));
        else localStorage.removeItem(JOURNAL);
      } catch (e) {
        localStorage.removeItem(JOURNAL);
      }
    }
    saves.journalled = Object.keys(applied).length > 0;
  }

  // What the file system's restore reads back from IndexedDB must be what it wrote: a path under
  // /save and a record with a date, a file or folder mode and, for a file, its bytes. Anything else
  // there (a damaged or tampered store) would throw inside the restore, or restore outside /save,
  // and the page would never start. A record with a bad date alone gets a new date; any other bad
  // record is deleted; a folder missing above a kept file is added.
  function checkSaveStore(FS, done) {
    const IDBFS = Module.IDBFS;
    const isDate = value => value instanceof Date && isFinite(value.getTime());
    // The file system stores a file's bytes as the typed array it held them in: signed or not.
    const isBytes = value => (value instanceof Uint8Array || value instanceof Int8Array) &&
                             value.length <= MAX_SAVE_FILE;
    const kindOf = record => {
      if (!record || typeof record !== 'object' || typeof record.mode !== 'number') return null;
      if (FS.isDir(record.mode)) return 'dir';
      return FS.isFile(record.mode) && isBytes(record.contents) ? 'file' : null;
    };
    IDBFS.getDB(SAVE_DIR, (error, db) => {
      if (error) return done();
      let transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return done();
      }
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      const kinds = new Map();
      let repaired = 0;
      transaction.oncomplete = () => {
        if (repaired) console.error('quarn: ' + repaired + ' stored save records were damaged and mended or removed');
        done();
      };
      transaction.onerror = event => { event.preventDefault(); };
      transaction.onabort = () => done();
      const check = event => {
        const cursor = event.target.result;
        if (cursor) {
          const path = cursor.key, record = cursor.value;
          const kind = isSavePath(path) ? kindOf(record) : null;
          if (!kind) {
            cursor.delete();
            repaired++;
          } else {
            kinds.set(path, kind);
            if (!isDate(record.timestamp)) {
              cursor.update(Object.assign({}, record, {timestamp: new Date()}));
              repaired++;
            }
          }
          cursor.continue();
          return;
        }
        for (const path of [...kinds.keys()].sort()) {
          const parts = path.split('/');
          for (let i = 3; i < parts.length; i++) {
            const parent = parts.slice(0, i).join('/');
            const kind = kinds.get(parent);
            if (kind === 'file' || kind === 'gone') {
              store.delete(path);
              kinds.set(path, 'gone');
              repaired++;
              break;
            }
            if (!kind) {
              store.put({timestamp: new Date(), mode: DIR_MODE}, parent);
              kinds.set(parent, 'dir');
              repaired++;
            }
          }
        }
      };
      store.openCursor().onsuccess = event => {
        try {
          check(event);
        } catch (checkError) {
          console.error('quarn: the stored saves could not be checked', checkError);
          transaction.abort();
        }
      };
    });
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
  // The context is made at the first touch or key, the first moment a browser lets it play: making it
  // opens the audio output, a long task (75 ms in headless Chromium) that the start-up does not carry.
  // Until then a preloaded sound keeps its bytes; they are decoded once the context is there.
  const audio = {
    context: null, buffers: new Map(), playing: new Map(), started: 0,
    supported: () => Boolean(window.AudioContext || window.webkitAudioContext),
    _open() {
      if (!this.context && this.supported()) {
        const AC = window.AudioContext || window.webkitAudioContext;
        this.context = new AC();
        this.buffers.forEach(entry => this._decode(entry));
        this.playing.forEach(sound => this._connect(sound));
      }
      return this.context;
    },
    _decode(entry) {
      if (!entry.bytes) return;
      const bytes = entry.bytes;
      entry.bytes = null;
      this.context.decodeAudioData(bytes.buffer).then(buffer => { entry.buffer = buffer; this._startWaiting(); },
        () => { console.warn('quarn: cannot decode ' + entry.path); });
    },
    _connect(sound) {
      if (sound.gain || !this.context) return;
      sound.gain = this.context.createGain();
      sound.gain.gain.value = sound.volume;
      sound.gain.connect(this.context.destination);
    },
    preload(path) {
      if (this.buffers.has(path)) return 1;
      let bytes;
      try { bytes = Module.FS.readFile(path); } catch (e) { return 0; }
      if (!this.supported()) return 1;
      // The music's file stays empty until its download is done (arrived() decodes it then).
      const entry = {path, buffer: null, bytes: bytes.length ? bytes.slice() : null};
      this.buffers.set(path, entry);
      if (this.context) this._decode(entry);
      return 1;
    },
    // A file written after the start (the music): read again now, and what waits for it starts.
    arrived(path) {
      if (!this.buffers.has(path)) return;
      this.buffers.delete(path);
      this.preload(path);
    },
    // Loops asked for before their sound could play (still downloading, or no touch yet) start now.
    _startWaiting() {
      const ctx = this.context;
      if (!ctx || ctx.state !== 'running') return;
      this.playing.forEach(sound => {
        const entry = this.buffers.get(sound.path);
        if (sound.waiting && !sound.paused && entry && entry.buffer) {
          sound.waiting = false;
          this._start(sound, 0);
        }
      });
    },
    uncache(path) { this.buffers.delete(path); },
    uncacheAll() { this.buffers.clear(); },
    play(id, path, loop, volume) {
      if (!this.preload(path)) return 0;
      const ctx = this.context;
      const entry = this.buffers.get(path);
      const sound = {path, loop, volume, gain: null, source: null, offset: 0, started: 0, paused: false,
                     active: true};
      this.playing.set(id, sound);
      this._connect(sound);
      // Before the first touch there is no running context: the sound is skipped rather than kept
      // for later. So is a sound whose decoding has not finished yet; a loop (the music) waits.
      if (!ctx || ctx.state !== 'running' || !entry.buffer) {
        if (loop && entry) sound.waiting = true;
        else sound.active = false;
        return 1;
      }
      this._start(sound, 0);
      return 1;
    },
    _start(sound, offset) {
      const ctx = this.context;
      const entry = this.buffers.get(sound.path);
      if (!ctx || !entry || !entry.buffer) { sound.active = false; return; }
      this._connect(sound);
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
    setVolume(id, volume) {
      const s = this.playing.get(id);
      if (!s) return;
      s.volume = volume;
      if (s.gain) s.gain.gain.value = volume;
    },
    stop(id) {
      const s = this.playing.get(id);
      if (!s) return;
      this.playing.delete(id);
      s.active = false;
      if (s.source) { s.source.onended = null; try { s.source.stop(); } catch (e) {} }
    },
    pause(id) {
      const s = this.playing.get(id);
      if (s && s.waiting) { s.paused = true; return; }
      if (!s || !s.source || s.paused || !s.active) return;
      s.paused = true;
      s.offset += this.context.currentTime - s.started;
      s.source.onended = null;
      try { s.source.stop(); } catch (e) {}
    },
    resume(id) {
      const s = this.playing.get(id);
      if (!s || !s.paused) return;
      s.paused = false;
      if (s.waiting) { this._startWaiting(); return; }
      this._start(s, s.offset);
    },
    isActive(id) {
      const s = this.playing.get(id);
      if (!s) return 0;
      if (!s.active) this.playing.delete(id);
      return s.active ? 1 : 0;
    },
    // Browsers start sound only from a touch or a key.
    unlock() {
      const ctx = this._open();
      if (ctx && ctx.state !== 'running') ctx.resume().then(() => this._startWaiting(), () => {});
    },
  };

  // ---- showing frames
  function pageSize() {
    return [Math.round(window.innerWidth * dpr()), Math.round(window.innerHeight * dpr())];
  }

  // The picture goes to the canvas straight from the program's memory: an ImageData over the
  // texels where they lie, made again only when they move (another size or place, or the memory
  // grew and its buffer was replaced), so a frame costs the one copy putImageData makes.
  let view = {buffer: null, pixels: -1, width: 0, height: 0, image: null};
  function imageOver(memory, pixels, width, height) {
    if (view.buffer !== memory.buffer || view.pixels !== pixels || view.width !== width || view.height !== height) {
      const bytes = new Uint8ClampedArray(memory.buffer, memory.byteOffset + pixels, width * height * 4);
      view = {buffer: memory.buffer, pixels, width, height, image: new ImageData(bytes, width, height)};
    }
    return view.image;
  }

  // The page's size in device pixels and its ratio, worked out again only when the page's size
  // has changed or a resize came (a new ratio comes with one): a frame needs them only to place the
  // canvas, and the ratio is the costly read. The size is looked at each frame, since a frame may
  // run before the resize event (a script right after the change).
  let pageNow = null;
  window.addEventListener('resize', () => { pageNow = null; });
  function pageForFrame() {
    if (!pageNow || pageNow.width !== window.innerWidth || pageNow.height !== window.innerHeight)
      pageNow = {width: window.innerWidth, height: window.innerHeight, size: pageSize(), ratio: dpr()};
    return pageNow;
  }

  function show(memory, pixels, width, height, scale, left, bottom, frameWidth, frameHeight, background) {
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    context2d.putImageData(imageOver(memory, pixels, width, height), 0, 0);
    placeCanvas(width, height, scale, left, bottom, frameWidth, frameHeight, background);
    window.quarn.framesShown++;
    if (!shown) firstFrame();
  }

  // Styles are written only when they change: each write costs the browser a style pass, and the
  // style's own text reads back in another form (rgb(...)), never equal to what was written.
  const shownPlace = {width: 0, height: 0, scale: 0, left: 0, bottom: 0, frameWidth: 0, frameHeight: 0,
                      background: -1, page: null};
  function placeCanvas(width, height, scale, left, bottom, frameWidth, frameHeight, background) {
    const page = pageForFrame();
    const was = shownPlace;
    if (was.page === page && was.width === width && was.height === height && was.scale === scale &&
        was.left === left && was.bottom === bottom && was.frameWidth === frameWidth &&
        was.frameHeight === frameHeight && was.background === background)
      return;
    Object.assign(shownPlace, {width, height, scale, left, bottom, frameWidth, frameHeight, background, page});
    const ratio = page.ratio;
    const [pageWidth, pageHeight] = page.size;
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
    document.body.style.background = '#' + (background >>> 8).toString(16).padStart(6, '0');
  }

  // The first frame is on the canvas: the canvas shows, where it stays, and the menu is coming up.
  let shown = false;
  function firstFrame() {
    shown = true;
    screen.style.visibility = 'visible';
    loading.done();
    window.quarn.firstFrameAt = performance.now();
    offerFullscreen();
    setTimeout(afterMenu, 0);
  }

  // ---- input
  const PHASES = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
  function onPointer(event) {
    // Only the player's own touch or click may start sound (a mouse passing over the page does not).
    if (event.isTrusted && event.type !== 'pointermove') audio.unlock();
    // The default of a pointer down, cancelled below, is what gives a page in a frame the keyboard.
    if (event.type === 'pointerdown') { window.focus(); screen.focus({preventScroll: true}); }
    if (!running || event.target.closest && event.target.closest('button')) return;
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
    if (event.isTrusted) audio.unlock(); // only the player's own input may start sound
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
    // Frames put on the canvas so far; when the first one was (performance.now()).
    framesShown: 0,
    firstFrameAt: 0,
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
    // A text the player shares: the share sheet where the browser has one (a phone's), else the
    // clipboard. The last one is kept for the tests.
    quarnShareText(text) {
      window.quarn.sharedText = text;
      const copy = () => {
        if (navigator.clipboard && navigator.clipboard.writeText)
          navigator.clipboard.writeText(text).then(() => { window.quarn.shared = 'clipboard'; },
                                                   () => { window.quarn.shared = 'refused'; });
      };
      if (navigator.share) {
        navigator.share({text}).then(() => { window.quarn.shared = 'share'; },
                                     error => { if (error && error.name !== 'AbortError') copy(); });
      } else {
        copy();
      }
    },
    quarnScriptDone(code, message, frames, ended) {
      const result = {code, message, frames, ended};
      window.quarn.lastScript = result;
      scriptResolve(result);
    },
    // The game quit (the back key on its main menu), as an app closes on a phone: the page says so
    // in the game's language, over an empty page, and a tap starts it again. A restart (a new
    // language) reloads at once, in that language when the address names one.
    quarnEnded(closedNote, restartLanguage) {
      running = false;
      window.quarn.ended = true;
      window.quarn.restart = restartLanguage || null;
      storeSaves();
      if (params.get('script')) return;
      if (restartLanguage) {
        const next = new URL(location.href);
        if (next.searchParams.has('lang')) next.searchParams.set('lang', restartLanguage);
        window.quarn.stored().then(() => location.replace(next.href));
        return;
      }
      screen.style.visibility = 'hidden';
      loading.done();
      document.getElementById('loading').hidden = false;
      document.getElementById('bar').hidden = true;
      note.textContent = closedNote || loading.text.closed;
      window.addEventListener('pointerup', () => location.reload(), {once: true});
    },
    locateFile: name => fileUrl(name),
    onAbort: () => { running = false; loading.failed('abort'); },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(SAVE_DIR);
      FS.mount(Module.IDBFS, {}, SAVE_DIR);
      Module.addRunDependency('quarn-saves');
      checkSaveStore(FS, () => FS.syncfs(true, error => {
        if (error) console.error('quarn: the saves could not be read', error);
        watchSaves(FS);
        try {
          applyJournal(FS);
        } catch (journalError) {
          console.error('quarn: the journal could not be restored', journalError);
          localStorage.removeItem(JOURNAL);
        } finally {
          Module.removeRunDependency('quarn-saves');
        }
      }));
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
      // The music's place, empty until its download is done: the game finds it and asks for it.
      if (files.names['music.ogg']) Module.FS.writeFile(MUSIC, new Uint8Array(0));
      running = true;
      if (!params.get('script')) guardHistory();
      Module.callMain(Module.arguments);
    },
    // The program launches over a few tasks after its main; from here it takes scripts.
    quarnLaunched() { window.quarn.started = true; },
  };

  // ---- after the menu is up: the music, then the service worker (whose install then finds the
  // page's files in the HTTP cache rather than downloading them again), and persistent storage.
  function afterMenu() {
    const name = files.names['music.ogg'];
    const music = name ? fetch(name).then(r => r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status)))
      .then(body => {
        Module.FS.writeFile(MUSIC, new Uint8Array(body));
        audio.arrived(MUSIC);
      }).catch(error => console.warn('quarn: no music', error)) : Promise.resolve();
    music.then(() => {
      window.quarn.musicLoaded = true;
      if ('serviceWorker' in navigator && !params.has('no-sw')) {
        navigator.serviceWorker.register('sw.js').catch(error => console.warn('quarn: no service worker', error));
      }
    });
    // Saves stay unless the player removes them; the browser decides (no prompt in most).
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(granted => { window.quarn.persisted = granted; }, () => {});
    }
  }

  // ---- full screen on phones, from a button above the canvas where there is room for it
  const fullscreenButton = document.getElementById('fullscreen');
  function canGoFullscreen() {
    const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    return Boolean(coarse && document.fullscreenEnabled && document.documentElement.requestFullscreen &&
                   !document.fullscreenElement);
  }
  function goFullscreen() {
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
  }
  function offerFullscreen() {
    const room = screen.getBoundingClientRect().top >= 56;
    fullscreenButton.hidden = !(canGoFullscreen() && room);
  }
  fullscreenButton.addEventListener('click', goFullscreen);
  document.addEventListener('fullscreenchange', () => { if (shown) offerFullscreen(); });

  // ... or from a double tap beside the canvas (a phone held sideways has no room for the button).
  // Taps on the canvas are the game's alone: a quick double tap on its letters stays two taps, and
  // every tap, beside the canvas too, reaches the game as before, undelayed.
  const DOUBLE_TAP_MS = 400;
  const DOUBLE_TAP_REACH = 48; // CSS pixels between the two taps
  let marginTap = null;
  function onMarginTap(event) {
    if (!event.isTrusted || event.pointerType !== 'touch' || !shown || !running || !canGoFullscreen()) return;
    const r = screen.getBoundingClientRect();
    const onCanvas = event.clientX >= r.left && event.clientX < r.right && event.clientY >= r.top &&
                     event.clientY < r.bottom;
    if (onCanvas || (event.target.closest && event.target.closest('button'))) {
      marginTap = null;
      return;
    }
    const tap = {at: event.timeStamp, x: event.clientX, y: event.clientY};
    const again = marginTap && tap.at - marginTap.at <= DOUBLE_TAP_MS &&
                  Math.hypot(tap.x - marginTap.x, tap.y - marginTap.y) <= DOUBLE_TAP_REACH;
    marginTap = again ? null : tap;
    if (again) goFullscreen();
  }
  window.addEventListener('pointerup', onMarginTap);

  // ---- downloading the program: the loader's bytes counted for the bar
  // Reads a response's body, counting its bytes as they come; resolves with them all.
  function readCounted(response, counted) {
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(body => { counted(body.byteLength); return body; });
    }
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    const pump = () => reader.read().then(({done, value}) => {
      if (done) return;
      chunks.push(value);
      size += value.length;
      counted(value.length);
      return pump();
    });
    return pump().then(() => {
      const bytes = new Uint8Array(size);
      let at = 0;
      chunks.forEach(chunk => { bytes.set(chunk, at); at += chunk.length; });
      return bytes.buffer;
    });
  }

  function fetchOk(name) {
    return fetch(fileUrl(name)).then(response => {
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      return response;
    });
  }

  // The program compiles while it downloads, from the response itself, so that the browser keeps
  // the compiled code for the next start; a copy of the body is only counted.
  function compileWasm(counted) {
    return fetchOk('quarn.wasm').then(response => {
      if (!WebAssembly.compileStreaming) return readCounted(response, counted).then(b => WebAssembly.compile(b));
      const counting = readCounted(response.clone(), counted);
      return Promise.all([WebAssembly.compileStreaming(response), counting]).then(([module]) => module);
    });
  }

  function start() {
    if (typeof WebAssembly !== 'object') return; // the loading screen says so already
    const names = ['quarn.wasm', 'quarn.data', 'quarn.js'];
    const total = names.reduce((sum, name) => sum + (files.sizes[name] || 0), 0);
    let received = 0;
    const counted = bytes => {
      received += bytes;
      if (total) loading.progress(received / total);
    };
    Promise.all([compileWasm(counted), fetchOk('quarn.data').then(r => readCounted(r, counted)),
                 fetchOk('quarn.js').then(r => readCounted(r, counted))])
      .then(([wasm, data]) => {
        Module.instantiateWasm = (imports, receive) => {
          WebAssembly.instantiate(wasm, imports).then(instance => receive(instance, wasm), error => {
            console.warn('quarn: cannot start the program', error);
            loading.failed('abort');
          });
          return {};
        };
        Module.getPreloadedPackage = () => data;
        loading.progress(1);
        // Its bytes are in the HTTP cache (or the service worker's) by now.
        const script = document.createElement('script');
        script.src = fileUrl('quarn.js');
        script.onerror = () => loading.failed('download');
        document.body.appendChild(script);
      })
      .catch(error => {
        console.warn('quarn: download failed', error);
        loading.failed('download');
      });
  }
  // A program that fails before it runs (its script throws, its start aborts) gets the error screen
  // rather than a full loading bar for ever.
  window.addEventListener('error', () => { if (!window.quarn.started) loading.failed('abort'); });

  // The loading screen is painted first; the downloads start right after it.
  requestAnimationFrame(() => setTimeout(start, 0));
})();
