// The page's worker: runs the Extract command of the core, built to
// WebAssembly, away from the page so that the page stays responsive. The
// archive is read a window at a time from the File the user picked, and the
// output files go into Blobs, never into the module's memory (PAGEFS).
//
// It starts a second worker of this script, the worker ahead, which
// extracts entry 1 alone into a folder of its own while this one extracts
// entry 0: each reads its own slices of the File, and no memory is shared,
// which would need a cross-origin isolation that a static host cannot give.
// The worker ahead reports the host calls and decoder lines of its run, its
// result and its files; the command takes them in entry 1's turn, once
// entry 0 is whole, and posts the calls then, so the page sees what one
// worker alone would show. Where entry 0 fails, the worker ahead's run is
// never looked at.
//
// To the page it posts, in the order the core makes them, one message per
// call of the host ({op: 'fileName' | 'range' | 'pos' | 'enableClose' |
// 'warning'}), the decoder's lines ({op: 'log'}), and at the end
// {op: 'done', status, cause, notAnArchive, files, leftovers, seconds,
// fetched} with the files that were written whole, what failed entries
// left and how many bytes of the archive the run's workers read. It answers the page's
// questions about names ({op: 'choose' | 'shown', id}) with {op: 'answer',
// id, value}. Every name it posts comes with `shown`, the core's way of
// showing it.
'use strict';

// The archive and the outputs share one folder, as they do in the user's
// Arena2 folder, whether the page writes into that folder or offers the
// files to be saved there: so the core judges every name against the
// archive's own. The worker ahead has one of the same name, as it judges
// entry 1's names as the command would.
const FOLDER = '/arena2';
// The name the worker ahead is started under, which tells it its role.
const AHEAD = 'ahead';
const isAhead = self.name === AHEAD;

let named = []; // the names the extractor showed, in order
let outcome = null;
// What the core's messages call the module's folder, in the user's words.
let userFolder = '';
// Where the host's calls go: to the page at once, or, in the worker ahead,
// into the run's report, for the command to post in entry 1's turn. They
// are made into messages where they are made: the command waits for that
// turn inside the module, which takes no other call meanwhile.
let send = post;
let held = [];

function post(message) {
  self.postMessage(message);
}

// The module has stopped for good, and says why once: an abort also
// rejects the promise of its start.
let stopped = false;
function stop(what) {
  if (!stopped) post({ op: 'broken', what: String(what) });
  stopped = true;
}

function escaped(text) {
  return Module.UTF8ToString(Module.ccall('kestrune_escaped', 'number', ['string'], [text]));
}

// A name or a line of the core's, as the page shows it.
function shown(text) {
  return escaped(text.replaceAll(FOLDER + '/', userFolder));
}

var Module = {
  printErr: (line) => post({ op: 'log', line }),
  page: {
    showFileName(name) {
      named.push(name);
      send({ op: 'fileName', name: shown(name) });
    },
    setProgressRange: (total) => send({ op: 'range', total }),
    setProgressPos: (pos) => send({ op: 'pos', pos }),
    enableClose: (on) => send({ op: 'enableClose', on }),
    showWarning: (text, caption) => send({ op: 'warning', text, caption }),
    log: (line) => send({ op: 'log', line: shown(line) }),
    finished(status, cause) {
      outcome = { status, cause };
    },
    awaitEntry: (index) => entryAhead(index),
    entryCause: () => taken.cause,
  },
  onRuntimeInitialized() {
    const text = (name) => Module.UTF8ToString(Module.ccall(name, 'number', [], []));
    post({
      op: 'ready',
      failed: {
        text: text('kestrune_extract_failed_text'),
        caption: text('kestrune_extract_failed_caption'),
      },
    });
  },
  onAbort: stop,
};

// A module whose start fails in a promise, as when the policy forbids
// fetching kestrune.wasm, would otherwise leave the page waiting for it.
self.addEventListener('unhandledrejection', ({ reason }) => stop(reason));

importScripts('kestrune.js');

// An output gets its final name only once it is whole, and each run starts
// from an empty folder: every output under a name the extractor showed is
// whole, whatever came after it.
function wholeFiles(folder) {
  const names = named.filter((name, i) => name !== '' && named.indexOf(name) === i);
  return names.filter((name) => Module.PAGEFS.isOutput(folder + '/' + name)).map(outputFile(folder));
}

// What a failed entry left behind: the bytes it expanded before the fault,
// kept under a name of the extractor's that says they are not the file.
function leftovers(folder, whole) {
  return Module.FS.readdir(folder)
    .filter((name) => !whole.some((file) => file.name === name))
    .filter((name) => Module.PAGEFS.isOutput(folder + '/' + name))
    .map(outputFile(folder));
}

const outputFile = (folder) => (name) => ({
  name,
  blob: Module.PAGEFS.blob(folder + '/' + name),
});

// The worker's files as the page offers them.
const offeredFile = ({ name, blob }) => ({ name, shown: shown(name), blob });

// Every run starts from an empty folder, so that nothing of an earlier run
// can pass for this one's. A dropped file always has a name, but not
// always one a folder can hold. Returns the archive's path in the folder,
// empty without an archive.
function mountRun(archive) {
  const name = archive && (/^\.{0,2}$/.test(archive.name) ? 'PACKED.DAT' : archive.name);
  Module.FS.mkdir(FOLDER);
  Module.FS.mount(Module.PAGEFS, { file: archive, name }, FOLDER);
  return archive ? FOLDER + '/' + name : '';
}

function unmountRun() {
  Module.FS.unmount(FOLDER);
  Module.FS.rmdir(FOLDER);
}

// The core keeps what a damaged entry expanded beside the archive; the
// page writes it into no folder, but offers it to be saved.
function offered(cause, leftovers) {
  return leftovers.reduce(
    (line, { name }) =>
      line.replace(`kept in '${FOLDER}/${name}'`, `offered for saving as '${name}'`),
    cause,
  );
}

// The worker ahead, and its reports by run, for the command's worker. It
// is a help only: one that cannot start or stops leaves entry 1 to the
// command, in its turn.
let ahead = null;
let aheadReady = false;
let runs = 0;
const aheadReports = new Map(); // run to the resolve of its report

function startAhead() {
  try {
    ahead = new Worker('worker.js', { name: AHEAD });
  } catch {
    return;
  }
  ahead.onmessage = ({ data }) => {
    if (data.op === 'ready') {
      aheadReady = true;
    } else if (data.op === 'extracted') {
      aheadReports.get(data.run)?.(data);
      aheadReports.delete(data.run);
    } else if (data.op === 'broken') {
      dropAhead();
    }
  };
  ahead.onerror = (event) => {
    event.preventDefault();
    dropAhead();
  };
}

function dropAhead() {
  aheadReady = false;
  for (const resolve of aheadReports.values()) resolve(null);
  aheadReports.clear();
}

// Entry 1 of this run, asked of the worker ahead; resolves to its report,
// or to null where it has none. The archive is at `source` in the folder.
// The worker ahead is asked before the records are read here, as it reads
// them for itself: waiting for them would hold up its start by some 5 ms.
function askAhead(run, archive, source, folderName) {
  if (!aheadReady || !archive) return Promise.resolve(null);
  ahead.postMessage({ run, archive, folderName });
  const report = new Promise((resolve) => aheadReports.set(run, resolve));
  const split = entryAheadOffset(source);
  if (split < 0) {
    aheadReports.delete(run);
    return Promise.resolve(null);
  }
  Module.PAGEFS.part(source, 0, split);
  return report;
}

function entryAheadOffset(path) {
  return Module.ccall('kestrune_entry_ahead_offset', 'number', ['string'], [path]);
}

// This run's report from the worker ahead, and the one the command took.
let report = Promise.resolve(null);
let taken = null;

// In the entry's turn: the worker ahead's result, its calls made now, in
// their order, and its files the run's; -1 leaves the entry to the command.
// A fault of the system there (a read of the File that failed, a want of
// memory) is not taken: extracted here, the entry meets it again, or not.
async function entryAhead() {
  const got = await report;
  if (got === null || got.status === 'failed') return -1;
  for (const message of got.messages) post(message);
  taken = got;
  return got.code;
}

// A run of either worker; `folderName` is the user's Arena2 folder when the
// outputs are to go there.
function startRun(folderName) {
  named = [];
  outcome = null;
  userFolder = folderName !== null ? folderName + '/' : '';
}

async function extract(archive, folderName) {
  startRun(folderName);
  taken = null;
  const source = mountRun(archive);
  try {
    const started = performance.now();
    const fetchedBefore = Module.PAGEFS.fetched;
    report = askAhead(++runs, archive, source, folderName);
    await Module.ccall('kestrune_extract', null, ['string', 'string'], [source, FOLDER], {
      async: true,
    });
    const seconds = (performance.now() - started) / 1000;
    const files = wholeFiles(FOLDER).concat(taken?.files ?? []);
    const left = leftovers(FOLDER, files).concat(taken?.leftovers ?? []);
    post({
      op: 'done',
      status: outcome.status,
      cause: shown(offered(outcome.cause, left)),
      notAnArchive: outcome.status === 'damaged' && !hasArchiveLayout(source),
      files: files.map(offeredFile),
      leftovers: left.map(offeredFile),
      seconds,
      fetched: Module.PAGEFS.fetched - fetchedBefore + (taken?.fetched ?? 0),
    });
  } catch (error) {
    post({ op: 'broken', what: String(error) });
  } finally {
    unmountRun();
  }
}

// The worker ahead's run: entry 1 into its own folder, reported whole. Its
// part of the file is known once the records are read, which it reads
// outside any part; a record that cannot be read leaves entry 1 to the
// command, which reports it in its turn.
function extractAhead({ run, archive, folderName }) {
  startRun(folderName);
  held = [];
  const source = mountRun(archive);
  try {
    const fetchedBefore = Module.PAGEFS.fetched;
    Module.PAGEFS.part(source, 0, 0);
    const split = entryAheadOffset(source);
    if (split < 0) {
      post({ op: 'extracted', run, status: 'failed' });
      return;
    }
    Module.PAGEFS.part(source, split, Infinity);
    const code = Module.ccall('kestrune_extract_ahead', 'number', ['string', 'string'], [
      source,
      FOLDER,
    ]);
    const files = wholeFiles(FOLDER);
    post({
      op: 'extracted',
      run,
      code,
      status: outcome.status,
      cause: outcome.cause,
      messages: held,
      files,
      leftovers: leftovers(FOLDER, files),
      fetched: Module.PAGEFS.fetched - fetchedBefore,
    });
  } catch (error) {
    stop(error);
  } finally {
    unmountRun();
  }
}

function hasArchiveLayout(path) {
  return Module.ccall('kestrune_has_archive_layout', 'number', ['string'], [path]) !== 0;
}

// The core's choice of the archive among a folder's regular files.
function choose(names) {
  const chosen = Module.UTF8ToString(
    Module.ccall('kestrune_choose_archive', 'number', ['string'], [names.join('/')]),
  );
  if (chosen === '') return null;
  const [name, ...others] = chosen.split('/');
  return { name, others };
}

const questions = {
  choose: ({ names }) => choose(names),
  shown: ({ texts }) => texts.map(escaped),
};

if (isAhead) {
  send = (message) => held.push(message);
  self.onmessage = ({ data }) => extractAhead(data);
} else {
  startAhead();
  // One message at a time: a question that came during a run, which waits
  // inside the module for the worker ahead, is answered after it.
  let handled = Promise.resolve();
  self.onmessage = ({ data }) => {
    handled = handled
      .then(() => {
        if (data.op === 'extract') return extract(data.archive, data.folderName);
        post({ op: 'answer', id: data.id, value: questions[data.op](data) });
      })
      .catch(stop);
  };
}
