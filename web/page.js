// The page: the user picks PACKED.DAT (or, where the browser can, the Arena2
// folder), presses Extract, and gets ARCH3D.BSA and DAGGER.SND as downloads
// or written into that folder. The work is done by worker.js; this script
// only shows what the worker reports, in the order it reports it.

const $ = (id) => document.getElementById(id);

const ui = {
  archive: $('archive'),
  pickFolder: $('pick-folder'),
  folderHint: $('folder-hint'),
  drop: $('drop'),
  chosen: $('chosen'),
  extract: $('extract'),
  fileLabel: $('file-label'),
  progress: $('progress'),
  status: $('status'),
  results: $('results'),
  resultsHeading: $('results-heading'),
  downloads: $('downloads'),
  log: $('log'),
  warning: $('warning'),
  warningCaption: $('warning-caption'),
  warningText: $('warning-text'),
};

const ARCHIVE_NAME = 'PACKED.DAT';

const state = {
  archive: null, // the File to unpack
  folder: null, // the Arena2 folder it came from, which receives the files
  ready: false,
  running: false,
  closeEnabled: true,
  failed: null, // the command's own failure texts, from the module
  links: [], // object URLs of the offered downloads
};

function formatBytes(size) {
  if (size < 1024) return `${size} bytes`;
  const units = ['KiB', 'MiB', 'GiB'];
  let value = size;
  let unit = -1;
  do {
    value /= 1024;
    ++unit;
  } while (value >= 1024 && unit < units.length - 1);
  return `${value.toFixed(1)} ${units[unit]} (${size.toLocaleString('en')} bytes)`;
}

// While a command runs, nothing may start another, as in the dialog while
// its Close button is disabled.
function updateControls() {
  const locked = !state.ready || state.running || !state.closeEnabled;
  for (const control of [ui.extract, ui.archive, ui.pickFolder]) control.disabled = locked;
  ui.drop.classList.toggle('disabled', locked);
  $('work').setAttribute('aria-busy', String(state.running));
}

// What an earlier run showed belongs to the archive it was given.
function choose(archive, folder) {
  clearResults();
  $('log-box').open = false;
  state.archive = archive;
  state.folder = folder;
  if (folder) {
    ui.chosen.textContent = archive
      ? `Folder ${folder.name}: ${archive.name}, ${formatBytes(archive.size)}. ` +
        'Both files will be written into this folder.'
      : `Folder ${folder.name} holds no ${ARCHIVE_NAME}.`;
  } else {
    ui.chosen.textContent = `${archive.name}, ${formatBytes(archive.size)}.`;
  }
}

function appendLog(line) {
  ui.log.textContent += line + '\n';
}

function clearResults() {
  for (const url of state.links) URL.revokeObjectURL(url);
  state.links = [];
  ui.downloads.replaceChildren();
  ui.results.hidden = true;
  ui.status.textContent = '';
  ui.log.textContent = '';
}

// A modal message box with one OK button; resolves once it is dismissed.
function showWarning(text, caption) {
  ui.warningCaption.textContent = caption;
  ui.warningText.textContent = text;
  ui.warning.showModal();
  return new Promise((resolve) => ui.warning.addEventListener('close', resolve, { once: true }));
}

// `note` says what the files are when they are not the finished ones.
function offerDownloads(files, note = '') {
  for (const { name, blob } of files) {
    const url = URL.createObjectURL(blob);
    state.links.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.className = 'button';
    link.textContent = `Save ${name}`;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = formatBytes(blob.size) + note;
    const item = document.createElement('li');
    item.append(link, size);
    ui.downloads.append(item);
  }
}

// The browser writes each file beside its final name and puts it in place
// only when it is whole.
async function writeIntoFolder(files) {
  for (const { name, blob } of files) {
    ui.status.textContent = `Saving ${name} into ${state.folder.name}…`;
    const handle = await state.folder.getFileHandle(name, { create: true });
    const writable = await handle.createWritable();
    try {
      await writable.write(blob);
      await writable.close();
    } catch (error) {
      await writable.abort();
      throw error;
    }
    const item = document.createElement('li');
    item.textContent = `${name}, ${formatBytes(blob.size)}, written into ${state.folder.name}`;
    ui.downloads.append(item);
  }
}

// What went wrong, for the status line; null when both files are where the
// user wanted them.
function shortfall(extracted, files) {
  if (extracted) return null;
  const whole = files.map((file) => file.name).join(' and ');
  return whole ? `Only ${whole} was extracted in full` : 'Nothing was extracted in full';
}

async function finish({ extracted, cause, files, leftovers, seconds }) {
  if (cause) appendLog(cause);
  let problem = shortfall(extracted, files);
  ui.results.hidden = files.length === 0 && leftovers.length === 0;
  ui.resultsHeading.textContent =
    state.folder && files.length > 0 ? `3. The files in ${state.folder.name}` : '3. Save the files';
  if (state.folder && files.length > 0) {
    try {
      await writeIntoFolder(files);
    } catch (error) {
      appendLog(`cannot write into the folder ${state.folder.name}: ${error.message}`);
      await showWarning(state.failed.text, state.failed.caption);
      problem =
        `The files could not all be written into ${state.folder.name}, ` +
        'so they are offered here';
      ui.resultsHeading.textContent = '3. Save the files';
      offerDownloads(files);
    }
  } else {
    offerDownloads(files);
  }
  // Never into the folder: a file there is one the game may read.
  offerDownloads(leftovers, ': incomplete, what was expanded before the fault');
  if (problem) {
    ui.status.textContent = `${problem}; the decoder log says why.`;
    $('log-box').open = true;
  } else {
    const bytes = files.reduce((sum, file) => sum + file.blob.size, 0);
    ui.status.textContent =
      `Extracted ${files.map((file) => file.name).join(' and ')}: ` +
      `${bytes.toLocaleString('en')} bytes in ${seconds.toFixed(2)} s.`;
  }
  state.running = false;
  updateControls();
}

// Each message waits for the one before it: a warning holds back whatever
// the command did after it until the user has dismissed it.
const handlers = {
  ready({ failed }) {
    state.failed = failed;
    state.ready = true;
    ui.status.textContent = '';
    updateControls();
  },
  fileName({ name }) {
    ui.fileLabel.textContent = name ? `Writing ${name}` : '';
  },
  range({ total }) {
    ui.progress.max = Math.max(total, 1);
  },
  pos({ pos }) {
    ui.progress.value = pos;
  },
  enableClose({ on }) {
    state.closeEnabled = on;
    updateControls();
  },
  warning: ({ text, caption }) => showWarning(text, caption),
  log: ({ line }) => appendLog(line),
  done: finish,
  broken({ what }) {
    appendLog(what);
    ui.status.textContent = 'The unpacker stopped unexpectedly; reload the page to try again.';
    state.running = false;
    state.ready = false;
    updateControls();
  },
};

const worker = new Worker('worker.js');
let pending = Promise.resolve();
worker.onmessage = ({ data }) => {
  // A fault in one message must not stop the ones after it.
  pending = pending
    .then(() => handlers[data.op](data))
    .catch((error) => handlers.broken({ what: String(error) }));
};
worker.onerror = (event) => handlers.broken({ what: event.message || 'the worker failed to load' });

// Asked on the click itself: browsers ask the user only while it counts as
// theirs. A folder the user picked for writing is usually granted already.
async function mayWrite(folder) {
  const mode = { mode: 'readwrite' };
  if (!folder.queryPermission) return true;
  try {
    if ((await folder.queryPermission(mode)) === 'granted') return true;
    return (await folder.requestPermission(mode)) === 'granted';
  } catch {
    return false;
  }
}

async function extract() {
  if (!state.ready || state.running) return;
  clearResults();
  state.running = true;
  updateControls();
  if (state.folder && !(await mayWrite(state.folder))) {
    ui.status.textContent =
      `The browser may not write into ${state.folder.name}; ` + 'nothing was extracted.';
    state.running = false;
    updateControls();
    return;
  }
  worker.postMessage({ archive: state.archive });
}

async function findArchive(folder) {
  for await (const entry of folder.values()) {
    if (entry.kind === 'file' && entry.name.toUpperCase() === ARCHIVE_NAME) return entry.getFile();
  }
  return null;
}

async function pickFolder() {
  let folder;
  try {
    folder = await window.showDirectoryPicker({ id: 'arena2', mode: 'readwrite' });
  } catch (error) {
    if (error.name !== 'AbortError') appendLog(`cannot open the folder: ${error.message}`);
    return;
  }
  choose(await findArchive(folder), folder);
}

ui.archive.addEventListener('change', () => {
  if (ui.archive.files.length > 0) choose(ui.archive.files[0], null);
});
ui.extract.addEventListener('click', extract);
if ('showDirectoryPicker' in window) {
  ui.pickFolder.hidden = false;
  ui.folderHint.hidden = false;
  ui.pickFolder.addEventListener('click', pickFolder);
}

// A file dropped anywhere on the page is taken as the archive, rather than
// opened by the browser in place of the page.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  ui.drop.classList.add('over');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) ui.drop.classList.remove('over');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  ui.drop.classList.remove('over');
  const file = event.dataTransfer.files[0];
  if (file && !ui.extract.disabled) choose(file, null);
});

updateControls();
