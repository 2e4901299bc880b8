// The files of a program in the page. The game's data comes packed with
// the site into /knuffix-data; the program runs in the player's folder
// /home/web_user/knuffix (drive C:), which the browser's storage (IDBFS)
// keeps: knuffix.cfg and the editor's pictures survive a reload. The data
// folders are linked into it and left out of the storage.
// IndexedDB is asynchronous, and what the program writes while the page is
// being left may never reach it: then the player's files (the small ones
// first, up to keptMaxBytes) also go into localStorage, which is written at
// once, and the next start takes from there each file that is newer than
// what IndexedDB kept. The copy goes once a sync has stored the files.
(function () {
  var home = '/home/web_user/knuffix';
  var dataFolders = ['SOUNDS', 'GRAPHICS', 'MOVIE'];
  var keptKey = 'knuffix-files';
  var keptMaxBytes = 1024 * 1024;  // of localStorage's few MB an origin has

  function isData(path) {
    return dataFolders.some(function (f) {
      var folder = home + '/' + f;
      return path === folder || path.indexOf(folder + '/') === 0;
    });
  }

  // A sync runs after every save (a renamed or deleted file: both programs
  // write a new file and rename it over the old one) and when the page is
  // left; one at a time, a later request waiting for the running one.
  // Nothing is stored before the stored files are read: a sync of the
  // empty folder would delete them. Without IndexedDB the copy in
  // localStorage is all the storage there is.
  var started = false, stored = false, syncing = false, again = false, copyKept = false;
  function saveFiles() {
    if (!stored) return;
    if (syncing) { again = true; return; }
    syncing = true;
    var dropsCopy = copyKept;  // the files of the copy are in what this sync stores
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) Module.printErr('Speichern im Browser fehlgeschlagen: ' + err);
      else if (dropsCopy) {
        copyKept = false;
        try { localStorage.removeItem(keptKey); } catch (e) { /* no localStorage */ }
      }
      Module.knuffixSaves = (Module.knuffixSaves || 0) + 1;
      if (again) { again = false; saveFiles(); }
    });
  }
  Module.knuffixSaveFiles = saveFiles;

  // The player's files below home, the smallest first.
  function playerFiles() {
    var files = [];
    (function walk(folder) {
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = folder + '/' + name, stat = FS.lstat(path);
        if (isData(path) || FS.isLink(stat.mode)) return;
        if (FS.isDir(stat.mode)) walk(path);
        else if (FS.isFile(stat.mode)) files.push({ path: path, size: stat.size, mtime: stat.mtime.getTime() });
      });
    })(home);
    return files.sort(function (a, b) { return a.size - b.size; });
  }

  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(s);
  }

  function fromBase64(text) {
    var s = atob(text), bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  function keepCopy() {
    if (!started) return;
    var kept = {}, total = 0;
    try {
      playerFiles().forEach(function (f) {
        if (total + f.size > keptMaxBytes) return;
        total += f.size;
        kept[f.path] = { mtime: f.mtime, data: toBase64(FS.readFile(f.path)) };
      });
      localStorage.setItem(keptKey, JSON.stringify(kept));
    } catch (e) {
      Module.printErr('Kopie der Dateien im Browser fehlgeschlagen: ' + e);
    }
  }

  // Puts back each file of the copy that IndexedDB has older or not at all.
  function takeCopy() {
    var kept;
    try { kept = JSON.parse(localStorage.getItem(keptKey) || 'null'); } catch (e) { kept = null; }
    if (!kept || typeof kept !== 'object') return;
    copyKept = true;
    Object.keys(kept).forEach(function (path) {
      var f = kept[path];
      if (path.indexOf(home + '/') !== 0 || isData(path) || !f || typeof f.data !== 'string') return;
      var stat = null;
      try { stat = FS.stat(path); } catch (e) { /* not there */ }
      if (stat && stat.mtime.getTime() >= f.mtime) return;
      try {
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, fromBase64(f.data));
        FS.utime(path, f.mtime, f.mtime);
      } catch (e) {
        Module.printErr('Datei aus der Kopie im Browser nicht lesbar: ' + path + ': ' + e);
      }
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree(home);
    FS.mount(IDBFS, {}, home);
    var localSet = IDBFS.getLocalSet;
    IDBFS.getLocalSet = function (mount, callback) {
      localSet(mount, function (err, set) {
        if (set) Object.keys(set.entries).filter(isData).forEach(function (p) { delete set.entries[p]; });
        callback(err, set);
      });
    };
    ['rename', 'unlink'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function (path) {
        var result = original.apply(FS, arguments);
        if (String(path).indexOf(home + '/') === 0) setTimeout(saveFiles, 0);
        return result;
      };
    });
    addRunDependency('knuffix-files');
    FS.syncfs(true, function (err) {
      if (err) Module.printErr('Dateien im Browser nicht lesbar: ' + err);
      started = true;
      stored = !err;
      takeCopy();
      if (copyKept) saveFiles();
      dataFolders.forEach(function (f) {
        try { FS.symlink('/knuffix-data/' + f, home + '/' + f); } catch (e) { /* there already */ }
      });
      FS.chdir(home);
      removeRunDependency('knuffix-files');
    });
  });

  // Leaving the page asked the program to quit (the web host's
  // beforeunload); it runs on now, without waiting, to save on its way out.
  window.addEventListener('pagehide', function () {
    if (Module.knuffixWake) Module.knuffixWake();
    keepCopy();
    copyKept = true;
    saveFiles();
  });
})();
