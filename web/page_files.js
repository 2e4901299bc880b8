// The files of a program in the page. The game's data comes packed with
// the site into /knuffix-data; the program runs in the player's folder
// /home/web_user/knuffix (drive C:), which the browser's storage (IDBFS)
// keeps: knuffix.cfg and the editor's pictures survive a reload. The data
// folders are linked into it and left out of the storage.
(function () {
  var home = '/home/web_user/knuffix';
  var dataFolders = ['SOUNDS', 'GRAPHICS', 'MOVIE'];

  function isData(path) {
    return dataFolders.some(function (f) {
      var folder = home + '/' + f;
      return path === folder || path.indexOf(folder + '/') === 0;
    });
  }

  // A sync runs after every save (a renamed or deleted file: both programs
  // write a new file and rename it over the old one) and when the page is
  // left; one at a time, a later request waiting for the running one.
  var syncing = false, again = false;
  function saveFiles() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) Module.printErr('Speichern im Browser fehlgeschlagen: ' + err);
      Module.knuffixSaves = (Module.knuffixSaves || 0) + 1;
      if (again) { again = false; saveFiles(); }
    });
  }
  Module.knuffixSaveFiles = saveFiles;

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
    saveFiles();
  });
})();
