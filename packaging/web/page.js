// The page around the program: its two pictures fetched into the in-memory file system before
// the program starts, the user's own pictures put in their place, the window scaled down on a
// narrow screen, and the program's state for whoever watches the page (data-state, data-runs
// and window.quenlaPage).
'use strict';

// The pictures the run reads, by leaf, from the program's current folder.
var kPictureNames = ['quenla1f.bmp', 'quenla2f.bmp'];
// The program's current folder in the in-memory file system: "the folder it is started in".
var kFolder = '/page';

var quenlaPage = {
  opens: {},
  lastRun: null,
  readyMs: null,
  bundled: {},  // name: the bytes the server gave, or null when it has none
  resetCounts: function() { quenlaPage.opens = {}; },
  setPicture: function(n, bytes) { putPicture(kPictureNames[n - 1], bytes); },
  restoreBundled: function() {
    kPictureNames.forEach(function(name) { putPicture(name, quenlaPage.bundled[name]); });
  },
};
window.quenlaPage = quenlaPage;

function setState(state) {
  document.documentElement.dataset.state = state;
  quenlaPage.state = state;
}

// Opens the page makes itself, putting pictures in place, are not the program's.
var pageWriting = false;

// Puts `bytes` in place of the picture `name`; none (null) leaves no file of that name.
function putPicture(name, bytes) {
  var path = kFolder + '/' + name;
  var FS = Module.FS;
  try { FS.unlink(path); } catch (missing) { /* there was none */ }
  if (!bytes) return;
  pageWriting = true;
  try {
    FS.writeFile(path, new Uint8Array(bytes));
  } finally {
    pageWriting = false;
  }
}

// Both pictures fetched from beside the page while the program compiles; one the server does
// not have is left out, as a missing file.
var picturesFetched = Promise.all(kPictureNames.map(function(name) {
  return fetch(name, {cache: 'no-cache'})
      .then(function(response) { return response.ok ? response.arrayBuffer() : null; })
      .catch(function() { return null; })
      .then(function(bytes) { quenlaPage.bundled[name] = bytes ? new Uint8Array(bytes) : null; });
}));

// Every open the program makes, counted by file name, through the file system's open; the
// runtime's own standard streams are left out.
function countOpens(FS) {
  var open = FS.open;
  FS.open = function(path) {
    if (typeof path === 'string' && !pageWriting && path.indexOf('/dev/') !== 0) {
      var name = path.slice(path.lastIndexOf('/') + 1);
      quenlaPage.opens[name] = (quenlaPage.opens[name] || 0) + 1;
    }
    return open.apply(this, arguments);
  };
}

var runStarted = 0;
var Module = {
  preRun: [function() {
    var FS = Module.FS;
    FS.mkdir(kFolder);
    FS.chdir(kFolder);
    countOpens(FS);
    Module.addRunDependency('pictures');
    picturesFetched.then(function() {
      quenlaPage.restoreBundled();
      Module.removeRunDependency('pictures');
    });
  }],
  onWindowReady: function() {
    quenlaPage.readyMs = performance.now();
    setState('idle');
  },
  onWindowBusy: function() {
    runStarted = performance.now();
    setState('running');
  },
  onWindowIdle: function(cost) {
    quenlaPage.lastRun = {
      ms: performance.now() - runStarted,
      yields: cost.yields,
      yieldMs: cost.yieldMs,
      frames: cost.frames,
    };
    var runs = Number(document.documentElement.dataset.runs || 0) + 1;
    document.documentElement.dataset.runs = String(runs);
    quenlaPage.runs = runs;
    setState('idle');
  },
  onStopBox: function(up) { setState(up ? 'stopped' : 'running'); },
};
setState('loading');
quenlaPage.runs = 0;

// The user's own pictures: a file chosen for a leaf, or dropped on its box, or dropped anywhere
// on the page under one of the pictures' names.
function readFileInto(n, file) {
  if (!file) return;
  file.arrayBuffer().then(function(bytes) { quenlaPage.setPicture(n, new Uint8Array(bytes)); });
}

function bindPictureControls() {
  [1, 2].forEach(function(n) {
    var input = document.getElementById('picture-' + n);
    input.addEventListener('change', function() { readFileInto(n, input.files[0]); });
    var zone = document.getElementById('drop-' + n);
    zone.addEventListener('dragover', function(event) {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', function() { zone.classList.remove('over'); });
    zone.addEventListener('drop', function(event) {
      event.preventDefault();
      event.stopPropagation();
      zone.classList.remove('over');
      readFileInto(n, event.dataTransfer.files[0]);
    });
  });
  document.addEventListener('dragover', function(event) { event.preventDefault(); });
  document.addEventListener('drop', function(event) {
    event.preventDefault();
    Array.prototype.forEach.call(event.dataTransfer.files, function(file) {
      var at = kPictureNames.indexOf(file.name.toLowerCase());
      if (at >= 0) readFileInto(at + 1, file);
    });
  });
  document.getElementById('bundled-pictures').addEventListener('click', function() {
    quenlaPage.restoreBundled();
    [1, 2].forEach(function(n) { document.getElementById('picture-' + n).value = ''; });
  });
}

// On a screen narrower than the window, the window is scaled down to the page's width.
function fitWindow() {
  var place = document.getElementById('window-place');
  var form = document.getElementById('form');
  var scale = Math.min(1, place.clientWidth / form.offsetWidth);
  form.style.transform = scale < 1 ? 'scale(' + scale + ')' : '';
  place.style.height = scale < 1 ? form.offsetHeight * scale + 'px' : '';
}

document.addEventListener('DOMContentLoaded', function() {
  bindPictureControls();
  fitWindow();
  window.addEventListener('resize', fitWindow);
});
