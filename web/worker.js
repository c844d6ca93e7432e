// The page's worker: runs the Extract command of the core, built to
// WebAssembly, away from the page so that the page stays responsive. The
// archive is read a window at a time from the File the user picked (FILEFS);
// the output files go into Blobs (BLOBFS), never into the module's memory.
//
// To the page it posts, in the order the core makes them, one message per
// call of the host ({op: 'fileName' | 'range' | 'pos' | 'enableClose' |
// 'warning'}), the decoder's lines ({op: 'log'}), and at the end
// {op: 'done', extracted, cause, files, seconds} with the files that were
// written whole.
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
  const files = [];
  for (let i = 0; i + 1 < named.length; ++i) {
    const path = OUTPUT_FOLDER + '/' + named[i];
    if (named[i] !== '' && Module.FS.analyzePath(path).exists) {
      files.push({ name: named[i], blob: Module.BLOBFS.blob(path) });
    }
  }
  return files;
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
    post({ op: 'done', ...outcome, files: wholeFiles(), seconds });
  } catch (error) {
    post({ op: 'broken', what: String(error) });
  } finally {
    unmount(OUTPUT_FOLDER);
    unmount(ARCHIVE_FOLDER);
  }
}

self.onmessage = ({ data }) => extract(data.archive);
