// The page's worker: runs the Extract command of the core, built to
// WebAssembly, away from the page so that the page stays responsive. The
// archive is read a window at a time from the File the user picked (FILEFS);
// the output files go into Blobs (BLOBFS), never into the module's memory.
//
// To the page it posts, in the order the core makes them, one message per
// call of the host ({op: 'fileName' | 'range' | 'pos' | 'enableClose' |
// 'warning'}), the decoder's lines ({op: 'log'}), and at the end
// {op: 'done', extracted, cause, files, leftovers, seconds} with the files
// that were written whole and what failed entries left.
'use strict';

const ARCHIVE_FOLDER = '/archive';
const OUTPUT_FOLDER = '/output';

let named = []; // the names the extractor showed, in order
let outcome = null;

function post(message) {
  self.postMessage(message);
}

var Module = {
  print: (line) => post({ op: 'log', line }),
  printErr: (line) => post({ op: 'log', line }),
  page: {
    showFileName(name) {
      named.push(name);
      post({ op: 'fileName', name });
    },
    setProgressRange: (total) => post({ op: 'range', total }),
    setProgressPos: (pos) => post({ op: 'pos', pos }),
    enableClose: (on) => post({ op: 'enableClose', on }),
    showWarning: (text, caption) => post({ op: 'warning', text, caption }),
    finished(extracted, cause) {
      outcome = { extracted, cause };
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
  onAbort: (what) => post({ op: 'broken', what: String(what) }),
};

importScripts('kestrune.js');

// The extractor names a file once the one before it was written and closed,
// and the command clears the name once the last one was: a file is whole
// when a name follows its own. It must also be there under that name, as an
// output file only gets its name once it is complete.
function wholeFiles() {
  const whole = named.filter((name, i) => name !== '' && i + 1 < named.length);
  return whole.filter((name) => outputExists(name)).map(outputFile);
}

// What a failed entry left behind: the bytes it expanded before the fault,
// kept under a name of the extractor's that says they are not the file.
function leftovers(whole) {
  const isFile = (name) => Module.FS.isFile(Module.FS.stat(OUTPUT_FOLDER + '/' + name).mode);
  const names = Module.FS.readdir(OUTPUT_FOLDER).filter((name) => name !== '.' && name !== '..');
  return names
    .filter((name) => isFile(name) && !whole.some((file) => file.name === name))
    .map(outputFile);
}

function outputExists(name) {
  return Module.FS.analyzePath(OUTPUT_FOLDER + '/' + name).exists;
}

function outputFile(name) {
  return { name, blob: Module.BLOBFS.blob(OUTPUT_FOLDER + '/' + name) };
}

function mount(type, options, folder) {
  Module.FS.mkdir(folder);
  Module.FS.mount(type, options, folder);
}

function unmount(folder) {
  Module.FS.unmount(folder);
  Module.FS.rmdir(folder);
}

// Every run starts from empty folders, so that nothing of an earlier run
// can pass for this one's.
function extract(archive) {
  named = [];
  outcome = null;
  // A dropped file always has a name, but not always one a folder can hold.
  const name = archive && (/^\.{0,2}$/.test(archive.name) ? 'PACKED.DAT' : archive.name);
  mount(Module.FILEFS, { file: archive, name }, ARCHIVE_FOLDER);
  mount(Module.BLOBFS, {}, OUTPUT_FOLDER);
  try {
    const started = performance.now();
    const source = archive ? ARCHIVE_FOLDER + '/' + name : '';
    Module.ccall('kestrune_extract', null, ['string', 'string'], [source, OUTPUT_FOLDER]);
    const seconds = (performance.now() - started) / 1000;
    const files = wholeFiles();
    post({ op: 'done', ...outcome, files, leftovers: leftovers(files), seconds });
  } catch (error) {
    post({ op: 'broken', what: String(error) });
  } finally {
    unmount(OUTPUT_FOLDER);
    unmount(ARCHIVE_FOLDER);
  }
}

self.onmessage = ({ data }) => extract(data.archive);
