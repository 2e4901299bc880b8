// Under node a program sees the process's environment (the KNUFFIX_
// settings, HOME) as a native program does, not the page's fixed one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
