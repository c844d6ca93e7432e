// The page's worker: runs the Extract command of the core, built to
// WebAssembly, away from the page so that the page stays responsive. The
// archive is read a window at a time from the File the user picked, and the
// output files go into Blobs, never into the module's memory (PAGEFS).
//
// To the page it posts, in the order the core makes them, one message per
// call of the host ({op: 'fileName' | 'range' | 'pos' | 'enableClose' |
// 'warning'}), the decoder's lines ({op: 'log'}), and at the end
// {op: 'done', status, cause, notAnArchive, files, leftovers, seconds,
// fetched} with the files that were written whole, what failed entries
// left and how many bytes of the archive were read. It answers the page's
// questions about names ({op: 'choose' | 'shown', id}) with {op: 'answer',
// id, value}. Every name it posts comes with `shown`, the core's way of
// showing it.
'use strict';

// The archive and the outputs share one folder, as they do in the user's
// Arena2 folder, whether the page writes into that folder or offers the
// files to be saved there: so the core judges every name against the
// archive's own.
const FOLDER = '/arena2';

let named = []; // the names the extractor showed, in order
let outcome = null;
// What the core's messages call the module's folder, in the user's words.
let userFolder = '';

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
      post({ op: 'fileName', name: shown(name) });
    },
    setProgressRange: (total) => post({ op: 'range', total }),
    setProgressPos: (pos) => post({ op: 'pos', pos }),
    enableClose: (on) => post({ op: 'enableClose', on }),
    showWarning: (text, caption) => post({ op: 'warning', text, caption }),
    log: (line) => post({ op: 'log', line: shown(line) }),
    finished(status, cause) {
      outcome = { status, cause };
    },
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
  return names
    .filter((name) => Module.PAGEFS.isOutput(folder + '/' + name))
    .map(outputFile(folder));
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
  shown: shown(name),
  blob: Module.PAGEFS.blob(folder + '/' + name),
});

function mount(folder, options) {
  Module.FS.mkdir(folder);
  Module.FS.mount(Module.PAGEFS, options, folder);
}

function unmount(folder) {
  Module.FS.unmount(folder);
  Module.FS.rmdir(folder);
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

// Every run starts from an empty folder, so that nothing of an earlier run
// can pass for this one's. `folderName` is the user's Arena2 folder when
// the outputs are to go there.
function extract(archive, folderName) {
  named = [];
  outcome = null;
  userFolder = folderName !== null ? folderName + '/' : '';
  // A dropped file always has a name, but not always one a folder can hold.
  const name = archive && (/^\.{0,2}$/.test(archive.name) ? 'PACKED.DAT' : archive.name);
  mount(FOLDER, { file: archive, name });
  try {
    const started = performance.now();
    const fetchedBefore = Module.PAGEFS.fetched;
    const source = archive ? FOLDER + '/' + name : '';
    Module.ccall('kestrune_extract', null, ['string', 'string'], [source, FOLDER]);
    const seconds = (performance.now() - started) / 1000;
    const fetched = Module.PAGEFS.fetched - fetchedBefore;
    const files = wholeFiles(FOLDER);
    const left = leftovers(FOLDER, files);
    post({
      op: 'done',
      status: outcome.status,
      cause: shown(offered(outcome.cause, left)),
      notAnArchive: outcome.status === 'damaged' && !hasArchiveLayout(source),
      files,
      leftovers: left,
      seconds,
      fetched,
    });
  } catch (error) {
    post({ op: 'broken', what: String(error) });
  } finally {
    unmount(FOLDER);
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

self.onmessage = ({ data }) => {
  if (data.op === 'extract') {
    extract(data.archive, data.folderName);
  } else {
    post({ op: 'answer', id: data.id, value: questions[data.op](data) });
  }
};
