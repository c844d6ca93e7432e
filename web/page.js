// The page: the user picks PACKED.DAT (or, where the browser can, the Arena2
// folder), presses Extract, and gets ARCH3D.BSA and DAGGER.SND as downloads
// or written into that folder. The work is done by worker.js; this script
// only shows what the worker reports, in the order it reports it. The core's
// rules that the page needs (which file of a folder is the archive, how a
// name is shown) are asked of the worker too, so that each lives once.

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
  notStarted: $('not-started'),
  results: $('results'),
  resultsHeading: $('results-heading'),
  downloads: $('downloads'),
  saveHint: $('save-hint'),
  log: $('log'),
  warning: $('warning'),
  warningCaption: $('warning-caption'),
  warningText: $('warning-text'),
};

const ARCHIVE_NAME = 'PACKED.DAT';

const state = {
  archive: null, // the File to unpack
  folder: null, // the Arena2 folder it came from, which receives the files
  shownFolder: '', // the folder's name as the page shows it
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

// A name, as the core shows it, isolated from the text around it, so that
// no character of it can reorder that text.
const nameOf = (shown) => ({ shown });

// Sets the element's text from pieces: strings, and names from nameOf.
function say(element, ...pieces) {
  element.replaceChildren(
    ...pieces.map((piece) => {
      if (typeof piece === 'string') return piece;
      const name = document.createElement('bdi');
      name.textContent = piece.shown;
      return name;
    }),
  );
}

// The names, each isolated, joined by `and`.
function listOf(names, and = ' and ') {
  return names.flatMap((name, i) => (i === 0 ? [nameOf(name)] : [and, nameOf(name)]));
}

// While a command runs, nothing may start another, as in the dialog while
// its Close button is disabled. Extract keeps the keyboard's focus through
// the run, so it is only marked as unavailable.
const locked = () => !state.ready || state.running || !state.closeEnabled;
// Extract waits for an archive too: a folder without one has nothing to
// extract, and the line about the choice says so.
const canExtract = () => !locked() && state.archive !== null;

function updateControls() {
  ui.extract.setAttribute('aria-disabled', String(!canExtract()));
  for (const control of [ui.archive, ui.pickFolder]) control.disabled = locked();
  ui.drop.classList.toggle('disabled', locked());
  $('work').setAttribute('aria-busy', String(state.running));
}

// What an earlier run showed belongs to the archive it was given. `others`
// are the names the core passed over in the folder.
async function choose(archive, folder, others = []) {
  clearResults();
  resetProgress();
  $('log-box').open = false;
  state.archive = archive;
  state.folder = folder;
  const [archiveName, folderName, ...otherNames] = await ask('shown', {
    texts: [archive ? archive.name : '', folder ? folder.name : '', ...others],
  });
  state.shownFolder = folderName;
  if (!folder) {
    say(ui.chosen, nameOf(archiveName), `, ${formatBytes(archive.size)}.`);
  } else if (!archive) {
    say(ui.chosen, 'Folder ', nameOf(folderName), ` holds no ${ARCHIVE_NAME}.`);
  } else {
    const passedOver =
      otherNames.length > 0 ? ['Passed over ', ...listOf(otherNames, ', '), '. '] : [];
    say(
      ui.chosen,
      'Folder ',
      nameOf(folderName),
      ': ',
      nameOf(archiveName),
      `, ${formatBytes(archive.size)}. `,
      ...passedOver,
      'Both files will be written into this folder.',
    );
  }
  updateControls();
}

function appendLog(line) {
  ui.log.textContent += line + '\n';
}

// The earlier outputs' URLs are revoked, so that their bytes can go.
function clearResults() {
  for (const url of state.links) URL.revokeObjectURL(url);
  state.links = [];
  ui.downloads.replaceChildren();
  ui.saveHint.hidden = true;
  ui.results.hidden = true;
  ui.status.textContent = '';
  ui.log.textContent = '';
}

function resetProgress() {
  ui.fileLabel.textContent = '';
  ui.progress.max = 1;
  ui.progress.value = 0;
}

// A modal message box with one OK button; resolves once it is dismissed,
// with the focus back where it was when the box opened.
function showWarning(text, caption) {
  const opener = document.activeElement;
  ui.warningCaption.textContent = caption;
  ui.warningText.textContent = text;
  ui.warning.showModal();
  return new Promise((resolve) =>
    ui.warning.addEventListener(
      'close',
      () => {
        if (opener instanceof HTMLElement) opener.focus();
        resolve();
      },
      { once: true },
    ),
  );
}

// `note` says what the files are when they are not the finished ones.
function offerDownloads(files, note = '') {
  for (const { name, shown, blob } of files) {
    const url = URL.createObjectURL(blob);
    state.links.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.className = 'button';
    say(link, 'Save ', nameOf(shown));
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
  const folder = nameOf(state.shownFolder);
  for (const { name, shown, blob } of files) {
    say(ui.status, 'Saving ', nameOf(shown), ' into ', folder, '…');
    const handle = await state.folder.getFileHandle(name, { create: true });
    const writable = await handle.createWritable();
    try {
      await writable.write(blob);
      await writable.close();
    } catch (error) {
      await writable.abort();
      throw error;
    }
    const line = document.createElement('span');
    say(line, nameOf(shown), `, ${formatBytes(blob.size)}, written into `, folder);
    const item = document.createElement('li');
    item.append(line);
    ui.downloads.append(item);
  }
}

// What went wrong, for the status line; null when both files are where the
// user wanted them.
function shortfall({ status, notAnArchive, files }) {
  if (status === 'extracted') return null;
  if (notAnArchive) return [`This file is not a ${ARCHIVE_NAME} archive`];
  const damaged = status === 'damaged' ? 'The archive is damaged: ' : '';
  const whole = files.map((file) => file.shown);
  if (whole.length === 0) return [`${damaged}${damaged ? 'n' : 'N'}othing was extracted in full`];
  return [`${damaged}${damaged ? 'o' : 'O'}nly `, ...listOf(whole), ' was extracted in full'];
}

// The finished files as downloads, and where they belong.
function offerToSave(files) {
  say(ui.resultsHeading, '3. Save the files');
  offerDownloads(files);
  ui.saveHint.hidden = files.length === 0;
}

async function finish(outcome) {
  const { status, cause, files, leftovers, seconds } = outcome;
  // The command leaves the label and the bar where a failure stopped them.
  if (status !== 'extracted') resetProgress();
  if (cause) appendLog(cause);
  let problem = shortfall(outcome);
  const folder = nameOf(state.shownFolder);
  ui.results.hidden = files.length === 0 && leftovers.length === 0;
  if (state.folder && files.length > 0) {
    say(ui.resultsHeading, '3. The files in ', folder);
    try {
      await writeIntoFolder(files);
    } catch (error) {
      appendLog(`cannot write into the folder ${state.shownFolder}: ${error.message}`);
      await showWarning(state.failed.text, state.failed.caption);
      problem = ['The files could not all be written into ', folder, ', so they are offered here'];
      offerToSave(files);
    }
  } else {
    offerToSave(files);
  }
  // Never into the folder: a file there is one the game may read.
  offerDownloads(leftovers, ': incomplete, what was expanded before the fault');
  if (problem) {
    say(ui.status, ...problem, '; the decoder log says why.');
    $('log-box').open = true;
  } else {
    const bytes = files.reduce((sum, file) => sum + file.blob.size, 0);
    say(
      ui.status,
      'Extracted ',
      ...listOf(files.map((file) => file.shown)),
      `: ${bytes.toLocaleString('en')} bytes in ${seconds.toFixed(2)} s.`,
    );
  }
  state.running = false;
  updateControls();
  if (!ui.results.hidden) ui.resultsHeading.focus();
}

// Each message waits for the one before it: a warning holds back whatever
// the command did after it until the user has dismissed it.
const handlers = {
  ready({ failed }) {
    state.failed = failed;
    state.ready = true;
    ui.status.textContent = '';
    ui.notStarted.hidden = true;
    updateControls();
  },
  fileName({ name }) {
    if (name) say(ui.fileLabel, 'Writing ', nameOf(name));
    else ui.fileLabel.textContent = '';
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
  // A fresh module can only help where one ran before: one that never
  // started is refused by this browser or by the host's policy, and the
  // page's note on what lets it start is shown at once.
  broken({ what }) {
    appendLog(what);
    resetProgress();
    if (state.ready) {
      ui.status.textContent = 'The unpacker stopped unexpectedly; reload the page to try again.';
    } else {
      ui.status.textContent = 'The unpacker cannot start here; the decoder log says why.';
      ui.notStarted.classList.add('now');
    }
    $('log-box').open = true;
    state.running = false;
    state.ready = false;
    updateControls();
  },
};

// A browser that may start no worker here, or a policy that requires
// Trusted Types, refuses it at once.
function startWorker() {
  try {
    return new Worker('worker.js');
  } catch (error) {
    handlers.broken({ what: String(error) });
    return null;
  }
}

const worker = startWorker();
let pending = Promise.resolve();
let asked = 0;
const answers = new Map();
if (worker) {
  worker.onmessage = ({ data }) => {
    if (data.op === 'answer') {
      answers.get(data.id)(data.value);
      answers.delete(data.id);
      return;
    }
    // A fault in one message must not stop the ones after it.
    pending = pending
      .then(() => handlers[data.op](data))
      .catch((error) => handlers.broken({ what: String(error) }));
  };
  worker.onerror = (event) =>
    handlers.broken({ what: event.message || 'the worker failed to load' });
}

// A question for the core, answered by the worker between commands.
function ask(op, question) {
  const id = ++asked;
  worker.postMessage({ op, id, ...question });
  return new Promise((resolve) => answers.set(id, resolve));
}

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
  if (!canExtract()) return;
  clearResults();
  resetProgress();
  state.running = true;
  updateControls();
  if (state.folder && !(await mayWrite(state.folder))) {
    say(
      ui.status,
      'The browser may not write into ',
      nameOf(state.shownFolder),
      '; nothing was extracted.',
    );
    state.running = false;
    updateControls();
    return;
  }
  worker.postMessage({
    op: 'extract',
    archive: state.archive,
    folderName: state.folder ? state.folder.name : null,
  });
}

// The archive among the folder's regular files, by the core's rule, and the
// names that rule passed over.
async function findArchive(folder) {
  const files = new Map();
  for await (const entry of folder.values()) {
    if (entry.kind === 'file') files.set(entry.name, entry);
  }
  const chosen = await ask('choose', { names: [...files.keys()] });
  if (!chosen) return { archive: null, others: [] };
  return { archive: await files.get(chosen.name).getFile(), others: chosen.others };
}

async function pickFolder() {
  let folder;
  try {
    folder = await window.showDirectoryPicker({ id: 'arena2', mode: 'readwrite' });
  } catch (error) {
    if (error.name !== 'AbortError') appendLog(`cannot open the folder: ${error.message}`);
    return;
  }
  const { archive, others } = await findArchive(folder);
  await choose(archive, folder, others);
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
  if (file && !locked()) choose(file, null);
});

updateControls();
