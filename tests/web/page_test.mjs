// Uses the page in headless Chromium, or Firefox, as a person would, served
// from a local server of its own. Each row of ROWS is a case of its own: a
// fresh page, loaded from the server, the row's own setup and its checks,
// so that any row runs alone. After every row, the page must have met no
// script error (unless the row expects one) and asked for nothing but its
// own files. The rows:
//   - it starts ready, with Extract unavailable until an archive is chosen;
//   - the sample set as the file input, Extract by keyboard: both downloads
//     match samples/SHA256SUMS, the page says that they belong in Arena2
//     beside PACKED.DAT, the decoder's lines are in the log, in the order
//     the native program writes them, and the focus is on the results; so
//     too where the second worker cannot start and the first extracts both
//     entries;
//   - a damaged copy shows the "Extract failed" box, offers no file under
//     its own name that is not whole (what the failed entry expanded comes
//     under the extractor's name for it, byte for byte what the native
//     program keeps where it is there, and the log says it is offered, not
//     kept anywhere), leaves no label or progress behind, and the earlier
//     downloads are gone; a copy whose entry 1 cannot be reached offers
//     entry 0 as whole; files that are no archive, and one that is gone
//     when it is read, are said to be so; the page then unpacks the sample
//     again, also dropped; as a file alone, as in the folder, an entry
//     stored under the archive's own name, or one whose .part name it is,
//     is refused by the core as damage;
//   - a name is shown as the core shows it, isolated from the text around;
//   - where the browser has a directory picker, the Arena2 folder path
//     writes both files into the folder, found as packed.dat in any case (a
//     folder of the origin's private file system stands in for the picker,
//     which a test cannot answer); the folder's own archive is never
//     replaced by an entry stored under its name in any case; a damaged
//     archive writes no .part file into the folder; a folder without the
//     archive leaves Extract unavailable; a refused permission and a folder
//     that fails the writes are each said as such; elsewhere the page
//     offers no such button;
//   - served with its own policy as a header, the page works; where it
//     cannot start (opened from disk in Chromium, a policy that forbids
//     compiling the module or fetching it, requires Trusted Types or
//     sandboxes the page), it says what lets it start, without advising a
//     reload; Firefox extracts the sample from disk.
// The native program is KESTRUNE_CLI, by default
// build/release/cli/kestrune-cli. With LARGE, an archive that takes several
// of the file reader's windows, and outputs that take several Blobs each:
// its outputs must match, byte for byte, those of the native program, and
// the page's time is printed beside the native program's on one core, for
// people to judge. With PACKS_WELL, an archive that packs some 160 times
// over, its entry 1 is moved apart from entry 0, so that the reader starts it
// afresh while it holds the windows of entry 0: each byte is still read
// about once. Screenshots before, during and after at 1280x800 and at a
// phone's width go to SHOTS; the "during" ones need LARGE, an archive slow
// enough to catch. With --row NAME, given once or more, only those rows
// run; a name that is none lists them all.
//
//   [KESTRUNE_BROWSER=firefox] node page_test.mjs SITE SAMPLES SHOTS [LARGE [PACKS_WELL]]
//       [--row NAME]...
//
// Every wait is bounded; the browser's profile is made afresh and removed.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { contentType } from './content_type.mjs';

const args = process.argv.slice(2);
const only = [];
const operands = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--row' && i + 1 < args.length) only.push(args[++i]);
  else operands.push(resolve(args[i]));
}
const [site, samples, shots, large, packsWell] = operands;
if (!shots) {
  console.error(
    'usage: [KESTRUNE_BROWSER=firefox] node page_test.mjs SITE SAMPLES SHOTS [LARGE [PACKS_WELL]]' +
      ' [--row NAME]...',
  );
  process.exit(1);
}
const firefox = process.env.KESTRUNE_BROWSER === 'firefox';

const WAIT = { timeout: 8000 };
const SCREENS = [
  { name: 'desktop', width: 1280, height: 800, deviceScaleFactor: 1 },
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 2 },
];

const sums = new Map(
  readFileSync(join(samples, 'SHA256SUMS'), 'utf8')
    .trim()
    .split('\n')
    .map((line) => line.split(/\s+/).reverse()),
);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

let failures = 0;
let rowName = '';
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${rowName}: ${what}`);
  if (!ok) failures += 1;
}

function onPath(...names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH`);
}

// The row that runs now: its page, and what its page asked for. The rows
// run one after the other, so the helpers below work on the current one.
let page = null;
let requested = [];
// Under a policy that refuses the module, its refusal is the error expected.
let scriptErrorsExpected = false;

// The page's own files, and every request the server saw in this row. With
// `policy` set, every response carries it as the Content-Security-Policy
// header, as a host may send it.
const ownFiles = new Set(['/', ...readdirSync(site).map((name) => '/' + name)]);
let served = [];
let policy = null;
// With `oneWorker` set, the worker's script is served once only, so that
// the second worker, which the first starts, cannot start.
let oneWorker = false;
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://localhost').pathname;
  const again = served.includes(path);
  served.push(path);
  const file = path === '/' ? '/index.html' : path;
  if (!ownFiles.has(path) || (oneWorker && again && path === '/worker.js')) {
    response.writeHead(404).end();
    return;
  }
  const headers = { 'Content-Type': contentType(file) };
  if (policy) headers['Content-Security-Policy'] = policy;
  response.writeHead(200, headers);
  response.end(readFileSync(join(site, file)));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

// Chromium, driven over its DevTools protocol, or Firefox over WebDriver
// BiDi: each told to save downloads into `downloads` without asking.
async function launch() {
  if (firefox) {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: onPath('firefox-esr', 'firefox'),
      headless: true,
      userDataDir: join(work, 'profile'),
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        // The downloads panel would take the keyboard from the page.
        'browser.download.alwaysOpenPanel': false,
      },
    });
  }
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${join(work, 'profile')}`,
  ];
  // Chromium refuses to start as root with its sandbox on; people are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const chromium = await puppeteer.launch({
    executablePath: onPath('chromium', 'chromium-browser'),
    headless: true,
    args,
  });
  const cdp = await chromium.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return chromium;
}

const work = mkdtempSync(join(tmpdir(), 'kestrune-page-'));
const downloads = join(work, 'downloads');
mkdirSync(downloads);
mkdirSync(shots, { recursive: true });

// A fresh page for a row, not yet loaded. What it shows nowhere is kept for
// the checks: the captions of the message boxes it opened, and how many
// bytes of the archive each run read, from the worker's last message of the
// run.
async function freshPage(browser) {
  const fresh = await browser.newPage();
  fresh.on('request', (request) => requested.push(request.url()));
  fresh.on('pageerror', (error) => {
    if (!scriptErrorsExpected) check(false, `no script error (${error.message})`);
  });
  await fresh.evaluateOnNewDocument(() => {
    window.boxes = [];
    window.fetched = [];
    const showModal = HTMLDialogElement.prototype.showModal;
    HTMLDialogElement.prototype.showModal = function () {
      window.boxes.push(this.querySelector('h2').textContent);
      return showModal.call(this);
    };
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', ({ data }) => {
          if (data.op === 'done') window.fetched.push(data.fetched);
        });
      }
    };
  });
  await fresh.setViewport(SCREENS[0]);
  return fresh;
}
const boxesShown = () => page.evaluate(() => window.boxes);

const sample = join(samples, 'PACKED.DAT');
const whole = readFileSync(sample);

// Copies of the sample with a directory record changed: a record's name
// field, and its data offset 13 bytes after the name's start.
const nameAt = (name) => whole.indexOf(Buffer.from(name + '\0', 'latin1'));
function withName(entryName, stored) {
  const bytes = Buffer.from(whole);
  bytes.fill(0, nameAt(entryName), nameAt(entryName) + 13);
  bytes.write(stored, nameAt(entryName), 'latin1');
  return bytes;
}
function withSize(entryName, size) {
  const bytes = Buffer.from(whole);
  bytes.writeInt32LE(size, nameAt(entryName) - 8);
  return bytes;
}
function withDataOffset(entryName, offset) {
  const bytes = Buffer.from(whole);
  bytes.writeInt32LE(offset, nameAt(entryName) + 13);
  return bytes;
}
// An archive of make_sample's layout (the directory right after the
// 8-byte header, whose second field counts the records) with `gap` bytes
// put in front of entry 1's data, and the records after moved on as much.
function withEntryOneApart(archive, gap) {
  const dataOffsetAt = (i) => 8 + 25 * i + 21;
  const from = archive.readInt32LE(dataOffsetAt(1));
  const bytes = Buffer.concat([
    archive.subarray(0, from),
    Buffer.alloc(gap),
    archive.subarray(from),
  ]);
  for (let i = 1; i < archive.readInt32LE(4); ++i) {
    bytes.writeInt32LE(archive.readInt32LE(dataOffsetAt(i)) + gap, dataOffsetAt(i));
  }
  return bytes;
}

// Writes `bytes` as work/FOLDER/NAME for the file input.
function fixture(folder, name, bytes) {
  mkdirSync(join(work, folder), { recursive: true });
  writeFileSync(join(work, folder, name), bytes);
  return join(work, folder, name);
}
// The native program, for the bytes of a damaged copy and of the large
// archive, and for the large archive's time.
const nativeProgram =
  process.env.KESTRUNE_CLI ??
  join(dirname(fileURLToPath(import.meta.url)), '../../build/release/cli/kestrune-cli');

// Damaged: the sample cut in half, so that a chunk finds no stream header.
const damaged = fixture('damaged', 'PACKED.DAT', whole.subarray(0, whole.length >> 1));
// Unreachable: entry 1's data offset past the file's end.
const unreachable = () =>
  fixture('unreachable', 'PACKED.DAT', withDataOffset('DAGGER.SND', 0x7ffffff0));
// Cut inside entry 1's directory record, which each worker reads for itself.
const cutRecord = () => fixture('cut-record', 'PACKED.DAT', whole.subarray(0, 8 + 25 + 10));
const DAMAGE = 'The archive is damaged: ';
const FAILED = ['Extract failed', 'Extract failed. Please check your paths and try again.'];

const text = (selector) => page.$eval(selector, (element) => element.textContent);
// The whole page, but for a modal box: that one is drawn over the window.
const shoot = async (name, fullPage = true) => {
  for (const screen of SCREENS) {
    await page.setViewport(screen);
    await page.screenshot({ path: join(shots, `${name}-${screen.name}.png`), fullPage });
  }
  await page.setViewport(SCREENS[0]);
};

// Sets the file input; every file chosen here differs from the one before
// it in name or size, so the page's line about it changes.
async function choose(path) {
  const before = await text('#chosen');
  const input = await page.$('#archive');
  await input.uploadFile(path);
  await page.waitForFunction(
    (earlier) => document.getElementById('chosen').textContent !== earlier,
    WAIT,
    before,
  );
}

// Extract from the keyboard: Tab reaches the button, Enter presses it.
async function pressExtract() {
  await page.focus('#archive');
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement.id === 'extract')) break;
  }
  check(await page.evaluate(() => document.activeElement.id === 'extract'), 'Tab reaches Extract');
  await page.keyboard.press('Enter');
}

// Waits as `wait` does; on a timeout says what the page showed.
async function showingPage(wait) {
  try {
    return await wait;
  } catch (error) {
    for (const id of ['chosen', 'file-label', 'status', 'log']) {
      console.error(`#${id}: ${await text('#' + id)}`);
    }
    throw error;
  }
}

// Waits for the page to be ready for a choice: the unpacker started, and
// no command running.
const idle = () =>
  showingPage(page.waitForFunction(() => !document.getElementById('archive').disabled, WAIT));
const extractUnavailable = () =>
  page.$eval('#extract', (button) => button.getAttribute('aria-disabled') === 'true');
// The note under the Save buttons, or null where it is not shown.
const saveHint = () =>
  page.$eval('#downloads + #save-hint', (hint) => (hint.hidden ? null : hint.textContent));
const SAVE_HINT =
  "Put both files into the game's Arena2 folder, beside PACKED.DAT " +
  '(your browser saves them in Downloads).';
// A failure leaves neither the file's name nor the progress of its run.
const progressCleared = async () =>
  (await text('#file-label')) === '' && (await page.$eval('#progress', (bar) => bar.value === 0));
const focused = () => page.evaluate(() => document.activeElement.id);

// Waits for the warning box, checks its texts and dismisses it with Enter;
// with `shot`, first takes screenshots of it.
async function expectWarning(caption, body, shot) {
  await showingPage(page.waitForSelector('#warning[open]', WAIT));
  check((await text('#warning-caption')) === caption, `box captioned "${caption}"`);
  check((await text('#warning-text')) === body, `box says "${body}"`);
  if (shot) await shoot(shot, false);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#warning:not([open])', WAIT);
}

// Saves every offered file; a browser may make the file before it has all
// of its bytes, so each is awaited until it has the size the page gives.
async function downloadAll() {
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads);
  const offered = [];
  for (const link of await page.$$('#downloads a[download]')) {
    offered.push(
      await link.evaluate((element) => ({
        name: element.download,
        size: Number(
          element.nextSibling.textContent.match(/\(([\d,]+) bytes\)/)[1].replace(/,/g, ''),
        ),
      })),
    );
    await link.click();
  }
  const saved = ({ name, size }) => {
    const path = join(downloads, name);
    return existsSync(path) && statSync(path).size === size;
  };
  const deadline = Date.now() + WAIT.timeout;
  while (Date.now() < deadline && !offered.every(saved)) {
    await new Promise((later) => setTimeout(later, 100));
  }
  return offered.map(({ name }) => ({ name, bytes: readFileSync(join(downloads, name)) }));
}

// The links offered now. The page's policy lets no script read a blob:
// URL, so what is revoked is watched where the page revokes it.
const offeredLinks = () =>
  page.$$eval('#downloads a[download]', (links) => links.map((link) => link.href));
const watchRevoked = () =>
  page.evaluate(() => {
    const revoke = URL.revokeObjectURL;
    window.revoked = [];
    URL.revokeObjectURL = (url) => {
      window.revoked.push(url);
      revoke.call(URL, url);
    };
  });
const revoked = () => page.evaluate(() => window.revoked);

// Both files offered, each matching SHA256SUMS.
const bothWhole = (files) =>
  files.length === 2 && files.every(({ name, bytes }) => sums.get(name) === sha256(bytes));

async function extractSample(what) {
  await choose(sample);
  await pressExtract();
  await idle();
  check(bothWhole(await downloadAll()), what);
}

// Loads the page, and waits until it is ready for a choice.
// A fresh page's run of an archive whose entry 1 cannot be reached: it
// fails, with entry 0 offered whole.
async function extractUnreachable() {
  await load();
  await choose(unreachable());
  await pressExtract();
  await expectWarning(...FAILED);
  await idle();
}

async function load(url = origin + '/') {
  await page.goto(url, { waitUntil: 'load' });
  await idle();
}

// The decoder's lines the native program writes for `archive` (with
// --verbose, on standard output), in its order; it exits with status 2 on
// a damaged archive, which changes nothing here.
function nativeLines(archive) {
  const out = join(work, 'native-lines');
  rmSync(out, { recursive: true, force: true });
  let lines;
  try {
    lines = execFileSync(nativeProgram, ['-v', archive, out], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
  } catch (error) {
    lines = error.stdout;
  }
  rmSync(out, { recursive: true, force: true });
  return lines.toString('utf8');
}

// The bytes of the sample's two files, as the native program writes them.
function sampleFiles() {
  const out = join(work, 'native-sample');
  rmSync(out, { recursive: true, force: true });
  execFileSync(nativeProgram, ['-q', sample, out], { stdio: 'ignore' });
  const files = new Map(readdirSync(out).map((name) => [name, readFileSync(join(out, name))]));
  rmSync(out, { recursive: true, force: true });
  return files;
}

// Files that are no archive, and archives whose entry 0 is stored under a
// name that the core refuses beside the archive.
const notArchives = [
  { name: 'not-archive-png', what: 'a PNG', bytes: () => readFileSync(join(site, 'icon.png')) },
  {
    name: 'not-archive-cut-header',
    what: 'a file cut inside the archive header',
    bytes: () => whole.subarray(0, 5),
  },
];
const ownNames = [
  { name: 'own-name', archive: 'OWN.DAT', stored: 'OWN.DAT', why: "it is the archive's own name" },
  {
    name: 'own-part-name',
    archive: 'OWN.part',
    stored: 'OWN',
    why: "its .part name is the archive's own name",
  },
  {
    name: 'own-name-other-case',
    archive: 'PACKED.DAT',
    stored: 'packed.dat',
    why: "it is the archive's own name",
  },
];

// Where the unpacker cannot start, the page says what lets it: at once
// where its script learns why, and a few seconds on where none of its
// scripts runs. It never advises a reload, which would meet the same.
const fromDisk = pathToFileURL(join(site, 'index.html')).href;
const ownPolicy = readFileSync(join(site, 'index.html'), 'utf8').match(
  /http-equiv="Content-Security-Policy"\s+content="([^"]+)"/,
)[1];
const cannotStart = [
  {
    name: 'policy-no-wasm',
    what: 'a policy that forbids compiling the module',
    policy: "default-src 'self'",
  },
  {
    name: 'policy-no-connect',
    what: 'a policy without connect-src',
    policy: "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'",
  },
  {
    name: 'policy-trusted-types',
    what: 'a policy that requires Trusted Types',
    policy: `${ownPolicy}; require-trusted-types-for 'script'`,
  },
  { name: 'policy-sandbox', what: 'a sandboxing policy', policy: 'sandbox', noScript: true },
  {
    name: 'policy-sandbox-scripts',
    what: 'a sandbox with scripts',
    policy: 'sandbox allow-scripts',
    noScript: true,
  },
  // Firefox starts the unpacker there (the row from-disk).
  ...(firefox
    ? []
    : [
        {
          name: 'from-disk-refused',
          what: 'the page opened from disk',
          url: fromDisk,
          noScript: true,
        },
      ]),
];

async function cannotStartRow({ what, policy: sent, url, noScript }) {
  policy = sent ?? null;
  scriptErrorsExpected = true;
  await page.goto(url ?? origin + '/', { waitUntil: 'load' });
  // Puppeteer's own world watches where no script of the page may run.
  await showingPage(page.waitForSelector('#not-started', { ...WAIT, visible: true }));
  const note = await text('#not-started');
  check(
    ['web server', "script-src 'self' 'wasm-unsafe-eval'", "connect-src 'self'"].every((needed) =>
      note.includes(needed),
    ),
    `${what}: the page says what lets the unpacker start`,
  );
  // Where no script of the page runs, the status is as the page came.
  const status = await text('#status');
  const cannot = status.startsWith('The unpacker cannot start');
  check(
    noScript ? status === 'Loading the unpacker…' : cannot,
    `${what}: the status says ${noScript ? 'no more' : 'that it cannot start'} (${status})`,
  );
  check(!(note + status).includes('reload'), `${what}: no advice to reload`);
}

// The folder path, into folders of the origin's private file system: each
// made afresh from `files` (name to bytes, or null for a folder), and given
// by the stand-in picker. With `unlike`, the source of an object that runs
// in the page, the picker gives a folder of the same name and files that
// behaves as that object's members say.
async function pickFolder(name, files, unlike = null) {
  const encoded = Object.entries(files).map(([file, bytes]) => [
    file,
    bytes?.toString('base64') ?? null,
  ]);
  await page.evaluate(
    async (folderName, contents) => {
      const root = await navigator.storage.getDirectory();
      await root.removeEntry(folderName, { recursive: true }).catch(() => {});
      const folder = await root.getDirectoryHandle(folderName, { create: true });
      for (const [file, base64] of contents) {
        if (base64 === null) {
          await folder.getDirectoryHandle(file, { create: true });
          continue;
        }
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const writable = await (
          await folder.getFileHandle(file, { create: true })
        ).createWritable();
        await writable.write(bytes);
        await writable.close();
      }
      window.picked = folder;
    },
    name,
    encoded,
  );
  if (unlike) {
    await page.evaluate(`{
      const folder = window.picked;
      window.picked = {
        name: folder.name,
        values: () => folder.values(),
        getFileHandle: (...args) => folder.getFileHandle(...args),
        ...${unlike},
      };
    }`);
  }
  await page.evaluate(() => {
    window.showDirectoryPicker = async () => window.picked;
  });
  const before = await text('#chosen');
  await page.click('#pick-folder');
  await page.waitForFunction(
    (earlier) => {
      const chosen = document.getElementById('chosen').textContent;
      return chosen !== earlier && chosen.startsWith('Folder');
    },
    WAIT,
    before,
  );
}

// Every file of the folder, by name, with its SHA-256.
const folderHashes = (name) =>
  page.evaluate(async (folderName) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(folderName);
    const hashes = {};
    for await (const [file, handle] of folder.entries()) {
      if (handle.kind !== 'file') continue;
      const digest = await crypto.subtle.digest(
        'SHA-256',
        await (await handle.getFile()).arrayBuffer(),
      );
      hashes[file] = [...new Uint8Array(digest)]
        .map((byte) => byte.toString(16).padStart(2, '0'))
        .join('');
    }
    return hashes;
  }, name);

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Runs the native program once on `archive`, on one core where taskset is
// there; returns its wall time in seconds.
function runNative(archive, out) {
  rmSync(out, { recursive: true, force: true });
  let command = [nativeProgram, '-q', archive, out];
  try {
    command = [onPath('taskset'), '-c', '0', ...command];
  } catch {
    // Without taskset the run may use every core.
  }
  const begun = process.hrtime.bigint();
  execFileSync(command[0], command.slice(1), { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - begun) / 1e9;
}

// How many times over each run since the page was loaded read `archive`.
const readPerRun = async (archive) =>
  (await page.evaluate(() => window.fetched)).map((bytes) => bytes / statSync(archive).size);

// The folder's refusals: each row's picker gives a folder whose members
// behave as `unlike`, the source of an object that runs in the page, says.
const refusals = [
  {
    name: 'folder-permission-refused',
    what: 'a refused write permission',
    unlike: `({
      queryPermission: async () => 'prompt',
      requestPermission: async () => 'denied',
    })`,
    box: false,
    says: 'The browser may not write into Refusing 0; nothing was extracted.',
  },
  {
    name: 'folder-files-refused',
    what: 'a folder that refuses the files',
    unlike: `({
      getFileHandle: async () => {
        throw new DOMException('The user did not allow it.', 'NotAllowedError');
      },
    })`,
    box: true,
    logs: 'did not allow',
  },
  {
    name: 'folder-write-fails',
    what: 'a write that fails',
    unlike: `({
      getFileHandle: async () => ({
        createWritable: async () => ({
          write: async () => {
            throw new DOMException('The disk is full.', 'QuotaExceededError');
          },
          close: async () => {},
          abort: async () => {
            window.aborted = (window.aborted ?? 0) + 1;
          },
        }),
      }),
    })`,
    box: true,
    logs: 'The disk is full.',
    aborted: true,
  },
];

// The rows, each with its own fresh page. `when` leaves out a row that
// this browser, or the archives given, cannot run.
const ROWS = [
  {
    name: 'load',
    async run() {
      const loadStarted = Date.now();
      await load();
      const loadTime = Date.now() - loadStarted;
      check(
        (await text('#status')) === '' &&
          (await focused()) !== 'extract' &&
          (await page.$eval('#not-started', (note) => note.hidden)),
        `page ready in ${loadTime} ms, with nothing to say`,
      );
      check(
        (await text('#privacy')).includes('nothing is uploaded'),
        'the page says nothing leaves the machine',
      );
      check(
        await page.$eval(
          '#archive',
          (input) => input.labels.length > 0 && input.labels[0].textContent.includes('PACKED.DAT'),
        ),
        'the file input is labelled',
      );
    },
  },
  {
    // Pressing Extract with nothing chosen asks nothing of the core, which
    // would answer with a box; the worker answers in order, so once the
    // choice after it is shown, any box would have come.
    name: 'nothing-chosen',
    async run() {
      await load();
      check(await extractUnavailable(), 'with nothing chosen, Extract is unavailable');
      await pressExtract();
      await choose(sample);
      check(!(await extractUnavailable()), 'with the archive chosen, Extract is available');
      check((await boxesShown()).length === 0, 'Extract with nothing chosen showed no box');
    },
  },
  {
    name: 'sample',
    async run() {
      await load();
      await choose(sample);
      await shoot('1-before');
      const started = Date.now();
      await pressExtract();
      await idle();
      const elapsed = Date.now() - started;
      check((await focused()) === 'results-heading', 'the focus is on the results after Extract');
      check(
        (await saveHint()) === SAVE_HINT,
        `under the Save buttons the page says where the files go (${await saveHint()})`,
      );
      const files = await downloadAll();
      check(files.length === 2, `two downloads (${files.map((file) => file.name).join(', ')})`);
      for (const { name, bytes } of files) {
        check(sums.get(name) === sha256(bytes), `${name} matches SHA256SUMS`);
      }
      const log = await text('#log');
      check(log.includes('Literal setting: 0\n'), "the log holds the decoder's lines");
      if (existsSync(nativeProgram)) {
        check(
          log === nativeLines(sample),
          "the log holds the decoder's lines of both entries as the native program writes them",
        );
      }
      check((await text('#file-label')) === '', 'the file label is cleared');
      check(
        await page.$eval('#progress', (bar) => bar.value === 0),
        'the progress bar is back at 0',
      );
      const seconds = Number((await text('#status')).match(/in ([\d.]+) s/)?.[1]);
      check(
        seconds >= 0,
        `the sample extracted in ${seconds} s in the module (${elapsed} ms in all)`,
      );
      await page.click('#log-box summary');
      await shoot('3-after');
    },
  },
  {
    // Where the second worker cannot start, the first extracts both
    // entries, and shows what two would.
    name: 'one-worker',
    async run() {
      oneWorker = true;
      await load();
      await extractSample('with one worker, the sample extracts');
      check(
        served.filter((path) => path === '/worker.js').length === 2,
        'the second worker was asked for, and refused',
      );
      if (existsSync(nativeProgram)) {
        check(
          (await text('#log')) === nativeLines(sample),
          "with one worker, the log holds the decoder's lines as the native program writes them",
        );
      }
    },
  },
  {
    // A damaged copy, after the sample: the failure box, no partial
    // download, and the page goes on.
    name: 'damaged',
    async run() {
      await load();
      await extractSample('the sample extracts before the damaged copy');
      const sampleLinks = await offeredLinks();
      await watchRevoked();
      await choose(damaged);
      await pressExtract();
      await expectWarning(...FAILED, '4-failed-box');
      await idle();
      const log = await text('#log');
      check(log.includes('Error: '), 'the log holds the decoder\'s "Error: " line');
      check((await text('#status')).startsWith(DAMAGE), `the status says the archive is damaged`);
      check(
        log.includes("'DAGGER.SND.part'") && !/\/(archive|output|arena2)\//.test(log),
        "the log names the user's files, not the module's paths",
      );
      // Nothing was written anywhere: the expanded bytes are a download.
      check(
        log.includes("what was expanded is offered for saving as 'DAGGER.SND.part'") &&
          !log.includes('kept in'),
        "the log says the failed entry's bytes are offered, not kept in a folder",
      );
      check(await progressCleared(), 'the failure leaves no label and no progress behind');
      const revokedLinks = await revoked();
      check(
        sampleLinks.length === 2 && sampleLinks.every((link) => revokedLinks.includes(link)),
        "the earlier run's downloads are revoked",
      );
      await shoot('4-failed-after');
      const files = await downloadAll();
      check(
        files.every(({ name, bytes }) => !sums.has(name) || sums.get(name) === sha256(bytes)),
        `every file offered under its own name after the failure is whole (${files.map((file) => file.name).join(', ')})`,
      );
      if (!existsSync(nativeProgram)) {
        check(false, `the native program to compare the damaged copy with (${nativeProgram})`);
        return;
      }
      // The decoder's lines, the entry 1 "Error: " among them, in the
      // native program's order, and then the cause.
      check(
        log.startsWith(nativeLines(damaged)),
        "the log holds the decoder's lines as the native program writes them",
      );
      // The rest is what the failed entry expanded before the fault, as it
      // was: the cut stream's last literal may have lost bits, the bytes
      // before it not.
      const expanded = sampleFiles();
      const leftovers = files.filter(({ name }) => !sums.has(name));
      const startsLike = (entry, bytes) =>
        entry !== undefined &&
        bytes.length < entry.length &&
        entry.subarray(0, bytes.length - 1).equals(bytes.subarray(0, bytes.length - 1));
      check(
        leftovers.length > 0 &&
          leftovers.every(({ name, bytes }) =>
            startsLike(expanded.get(name.replace(/\.part$/, '')), bytes),
          ),
        `the failed entry's bytes are offered as such (${leftovers.map((file) => `${file.name}, ${file.bytes.length} bytes`).join(', ')})`,
      );
      // And all of them: the native program keeps the same bytes, none lost
      // on their way into the Blobs.
      const nativeOut = join(work, 'native-damaged');
      rmSync(nativeOut, { recursive: true, force: true });
      try {
        execFileSync(nativeProgram, ['-q', damaged, nativeOut], { stdio: 'ignore' });
      } catch {
        // A damaged archive ends the native program with status 2.
      }
      check(
        leftovers.every(
          ({ name, bytes }) =>
            existsSync(join(nativeOut, name)) && readFileSync(join(nativeOut, name)).equals(bytes),
        ),
        "the failed entry's bytes are byte for byte those the native program keeps",
      );
    },
  },
  {
    // Entry 0 written whole is offered as whole, though entry 1 cannot start.
    name: 'entry-1-unreachable',
    async run() {
      await extractUnreachable();
      const files = await downloadAll();
      check(
        files.length === 1 &&
          files[0].name === 'ARCH3D.BSA' &&
          sums.get('ARCH3D.BSA') === sha256(files[0].bytes) &&
          !(await text('#downloads')).includes('incomplete'),
        `entry 0 is offered whole when entry 1 cannot start (${files.map((file) => file.name).join(', ')})`,
      );
      check(
        (await text('#status')).startsWith(`${DAMAGE}only ARCH3D.BSA was extracted in full`),
        `the status names the one whole file (${await text('#status')})`,
      );
    },
  },
  // Files that are no archive, each after a failure that offered a file:
  // the run starts without the label, the bar and the downloads of the one
  // before it.
  ...notArchives.map(({ name, what, bytes }, i) => ({
    name,
    async run() {
      await extractUnreachable();
      await choose(fixture(`not-archive-${i}`, `PACKED${i}.DAT`, bytes()));
      await pressExtract();
      await expectWarning(...FAILED);
      await idle();
      check(
        (await text('#status')).startsWith('This file is not a PACKED.DAT archive'),
        `${what}: the status says it is no archive (${await text('#status')})`,
      );
      check(
        (await progressCleared()) && (await page.$$('#downloads li')).length === 0,
        `${what}: no label, no progress and no download are left from the run before`,
      );
      check(
        (await focused()) === 'extract',
        `${what}: the closed box gives the focus back to Extract`,
      );
    },
  })),
  {
    // The archive goes away between its choice and Extract.
    name: 'vanishing',
    async run() {
      await load();
      const vanishing = fixture('vanishing', 'PACKED.DAT', whole);
      await choose(vanishing);
      rmSync(vanishing);
      await pressExtract();
      await expectWarning(...FAILED);
      await idle();
      check(
        /PACKED\.DAT.*cannot be read/.test(await text('#log')),
        `a file that cannot be read is said to be so (${(await text('#log')).trim()})`,
      );
    },
  },
  {
    // A name is shown as the core shows it: the invisible format characters
    // escaped, and inside <bdi>, so that it cannot reorder the line.
    name: 'escaped-name',
    async run() {
      await load();
      await choose(fixture('shown', 'evil\u202egpj.DAT', whole));
      check(
        (await page.$eval('#chosen bdi', (name) => name.textContent)) === 'evil\\u{202E}gpj.DAT',
        `the file's name is escaped inside <bdi> (${await text('#chosen')})`,
      );
    },
  },
  {
    name: 'sample-after-failures',
    async run() {
      await load();
      for (const failing of [unreachable(), damaged, cutRecord()]) {
        await choose(failing);
        await pressExtract();
        await expectWarning(...FAILED);
        await idle();
      }
      await extractSample('after the failures the sample extracts again');
    },
  },
  {
    // A file dropped onto the page is the archive.
    name: 'dropped',
    async run() {
      await load();
      await page.evaluate((base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const dropped = new DataTransfer();
        dropped.items.add(new File([bytes], 'Dropped.DAT'));
        const drop = new DragEvent('drop', {
          dataTransfer: dropped,
          bubbles: true,
          cancelable: true,
        });
        document.getElementById('drop').dispatchEvent(drop);
      }, whole.toString('base64'));
      await page.waitForFunction(
        () => document.getElementById('chosen').textContent.startsWith('Dropped.DAT'),
        WAIT,
      );
      await pressExtract();
      await idle();
      check(bothWhole(await downloadAll()), 'a dropped archive extracts');
    },
  },
  // With the file alone, the files are offered to be saved beside the
  // archive, where an entry stored under the archive's own name would
  // replace it: the core refuses that entry as it does in a folder, in any
  // case, and one whose .part name is the archive's too.
  ...ownNames.map(({ name, archive, stored, why }, i) => ({
    name,
    async run() {
      const what = `entry 0 stored as ${stored} in ${archive} alone`;
      await load();
      await choose(fixture(`own-name-${i}`, archive, withName('ARCH3D.BSA', stored)));
      await pressExtract();
      await expectWarning(...FAILED);
      await idle();
      const log = await text('#log');
      check(
        log.includes(`archive '${archive}' is damaged: entry 0 is stored as '${stored}'`) &&
          log.includes(why),
        `${what}: the log gives the core's reason (${log.trim()})`,
      );
      check(
        (await text('#status')).startsWith(`${DAMAGE}nothing was extracted in full`) &&
          (await page.$$('#downloads li')).length === 0,
        `${what}: nothing is offered (${await text('#status')})`,
      );
    },
  })),

  // Where the browser has a directory picker, the Arena2 folder path.
  {
    name: 'folder',
    when: () => hasPicker,
    async run() {
      await load();
      await pickFolder('Arena2', { 'packed.dat': whole });
      await pressExtract();
      await idle();
      await page.waitForFunction(
        () => document.querySelectorAll('#downloads li').length === 2,
        WAIT,
      );
      check((await focused()) === 'results-heading', "the focus is on the folder's files");
      const written = await folderHashes('Arena2');
      for (const name of ['ARCH3D.BSA', 'DAGGER.SND']) {
        check(
          sums.get(name) === written[name],
          `${name} written into the folder matches SHA256SUMS`,
        );
      }
      check(
        (await saveHint()) === null,
        'with the files in the folder, the page asks to save none',
      );
      await shoot('5-folder');
    },
  },
  // An entry stored under the name of the folder's archive, in any case,
  // would replace it: the core refuses it, and the archive stays as it was.
  ...['PACKED.DAT', 'packed.dat'].map((stored, i) => ({
    name: `folder-own-name-${i}`,
    when: () => hasPicker,
    async run() {
      await load();
      const archive = withName('ARCH3D.BSA', stored);
      await pickFolder(`Own name ${stored}`, { 'PACKED.DAT': archive });
      await pressExtract();
      await expectWarning(...FAILED);
      await idle();
      const left = await folderHashes(`Own name ${stored}`);
      check(
        Object.keys(left).join() === 'PACKED.DAT' && left['PACKED.DAT'] === sha256(archive),
        `entry 0 stored as ${stored}: the folder's PACKED.DAT stays as it was (${Object.keys(left).join(', ')})`,
      );
      check(
        (await text('#status')).startsWith(`${DAMAGE}nothing was extracted in full`),
        `entry 0 stored as ${stored}: the page says nothing was extracted (${await text('#status')})`,
      );
    },
  })),
  {
    // A negative size is damage: the good file already in the folder stays.
    name: 'folder-negative-size',
    when: () => hasPicker,
    async run() {
      await load();
      const negative = withSize('ARCH3D.BSA', -1);
      const good = Buffer.from('the good ARCH3D.BSA');
      await pickFolder('Negative size', { 'PACKED.DAT': negative, 'ARCH3D.BSA': good });
      await pressExtract();
      await expectWarning(...FAILED);
      await idle();
      const kept = await folderHashes('Negative size');
      check(
        kept['ARCH3D.BSA'] === sha256(good) && Object.keys(kept).length === 2,
        `a negative size leaves the folder's ARCH3D.BSA as it was (${Object.keys(kept).join(', ')})`,
      );
      check(
        (await text('#status')).startsWith(DAMAGE),
        `a negative size is damage (${await text('#status')})`,
      );
    },
  },
  {
    // A damaged archive: what its failed entry expanded is offered, and the
    // folder gets only the whole file.
    name: 'folder-damaged',
    when: () => hasPicker,
    async run() {
      await load();
      await pickFolder('Damaged', { 'PACKED.DAT': readFileSync(damaged) });
      await pressExtract();
      await expectWarning(...FAILED);
      await idle();
      const damagedLeft = Object.keys(await folderHashes('Damaged')).sort();
      check(
        damagedLeft.join() === 'ARCH3D.BSA,PACKED.DAT',
        `a damaged archive leaves no .part file in the folder (${damagedLeft.join(', ')})`,
      );
      check(
        (await text('#log')).includes(
          "what was expanded is offered for saving as 'DAGGER.SND.part'",
        ) &&
          (
            await page.$$eval('#downloads a[download]', (links) =>
              links.map((link) => link.download),
            )
          ).join() === 'DAGGER.SND.part',
        'a damaged archive: the log says its bytes are offered, and they are',
      );
    },
  },
  {
    // A folder without the archive: only regular files count, and Extract
    // stays unavailable; pressing it asks nothing of the core, which would
    // answer with a box before the folder picked after it is shown.
    name: 'folder-no-archive',
    when: () => hasPicker,
    async run() {
      await load();
      await pickFolder('No archive', { 'README.TXT': Buffer.from('not it'), 'PACKED.DAT': null });
      check(
        (await text('#chosen')) === 'Folder No archive holds no PACKED.DAT.',
        `a folder without the archive is said to be so (${await text('#chosen')})`,
      );
      check(
        await extractUnavailable(),
        'with a folder without the archive, Extract is unavailable',
      );
      await pressExtract();
      await pickFolder('Arena2', { 'PACKED.DAT': whole });
      check(
        !(await boxesShown()).includes('More information needed'),
        'Extract in a folder without the archive showed no box',
      );
    },
  },
  // The folder refuses: the permission, the files, or their writes. Each
  // leaves the folder as it was.
  ...refusals.map(({ name, what, unlike, box, says, logs, aborted }, i) => ({
    name,
    when: () => hasPicker,
    async run() {
      await load();
      await page.evaluate(() => {
        window.aborted = 0;
      });
      await pickFolder(`Refusing ${i}`, { 'PACKED.DAT': whole }, unlike);
      await pressExtract();
      if (box) await expectWarning(...FAILED);
      await idle();
      const left = await folderHashes(`Refusing ${i}`);
      check(
        Object.keys(left).join() === 'PACKED.DAT',
        `${what}: nothing is written into the folder`,
      );
      if (says) check((await text('#status')) === says, `${what}: the status says "${says}"`);
      if (logs) check((await text('#log')).includes(logs), `${what}: the log says why`);
      if (aborted) {
        check((await page.evaluate(() => window.aborted)) === 1, `${what}: the file is given up`);
      }
      const files = await downloadAll();
      check(
        box ? bothWhole(files) : files.length === 0,
        `${what}: ${box ? 'the files are offered as downloads instead' : 'nothing is offered'}`,
      );
      check(
        (await saveHint()) === (box ? SAVE_HINT : null),
        `${what}: the page ${box ? 'says' : 'does not say'} where to save files`,
      );
    },
  })),
  {
    // Where the browser has no directory picker, the page offers only
    // downloads.
    name: 'no-folder-button',
    when: () => !hasPicker,
    async run() {
      await load();
      check(
        await page.$eval(
          '#pick-folder',
          (button) => getComputedStyle(button).display === 'none',
        ),
        'no folder button without a picker',
      );
    },
  },

  {
    // An archive that packs very well, its entry 1 stored apart from entry
    // 0 by the reader's largest window (8 MiB), as other data may lie
    // between them: the reader starts entry 1 afresh while it holds entry
    // 0's larger windows, and the extractor steps back into the newest one
    // after every chunk of a few kilobytes.
    name: 'packs-well',
    when: () => packsWell !== undefined,
    async run() {
      await load();
      const apart = fixture(
        'packs-well',
        'PACKED.DAT',
        withEntryOneApart(readFileSync(packsWell), 8 * 1024 * 1024),
      );
      await choose(apart);
      await pressExtract();
      await idle();
      const times = (await readPerRun(apart)).at(-1);
      check(
        (await text('#status')).startsWith('Extracted ') && times < 1.05,
        `each byte of an archive that packs well read about once (${times.toFixed(3)} times)`,
      );
    },
  },
  {
    // A large archive: its bar seen moving while it is written; then
    // extracted in rounds of one run in the page and one of the native
    // program, whose ratio is taken within each round; its outputs compared
    // with the native program's, byte for byte.
    name: 'large',
    when: () => large !== undefined,
    async run() {
      await load();
      await choose(large);
      for (const screen of SCREENS) {
        await page.setViewport(screen);
        // A run of the game's sizes can end before a look at the bar comes
        // round: the bar is watched from before the click for any move.
        await page.evaluate(() => {
          const bar = document.getElementById('progress');
          window.barMoved = false;
          new MutationObserver(() => (window.barMoved ||= bar.value > 0)).observe(bar, {
            attributes: true,
          });
        });
        await page.click('#extract');
        await page.waitForFunction(() => window.barMoved, WAIT);
        await page.screenshot({ path: join(shots, `2-during-${screen.name}.png`), fullPage: true });
        await idle();
      }
      await page.setViewport(SCREENS[0]);
      const native = existsSync(nativeProgram);
      const nativeOut = join(work, 'native');
      const rounds = [];
      for (let i = 0; i < 7; ++i) {
        await page.click('#extract');
        await idle();
        const inPage = Number((await text('#status')).match(/in ([\d.]+) s/)?.[1]);
        rounds.push({ inPage, natively: native ? runNative(large, nativeOut) : NaN });
      }
      const mostTimes = Math.max(...(await readPerRun(large)));
      check(
        mostTimes < 1.05,
        `each byte of the large archive read about once a run (${mostTimes.toFixed(3)} times at most)`,
      );
      const files = await downloadAll();
      if (!native) {
        check(false, `the native program to compare the large archive with (${nativeProgram})`);
        return;
      }
      check(
        files.length === 2 &&
          files.every(({ name, bytes }) => readFileSync(join(nativeOut, name)).equals(bytes)),
        `the large archive's files are byte for byte the native program's (${files.map((file) => `${file.name}, ${file.bytes.length} bytes`).join('; ')})`,
      );
      const figure = (pick) => median(rounds.map(pick));
      console.log(
        `large archive, medians of ${rounds.length} rounds: the page ` +
          `${figure((round) => round.inPage).toFixed(2)} s in the module, the native program ` +
          `${figure((round) => round.natively).toFixed(3)} s on one core; the page takes ` +
          `${figure((round) => round.inPage / round.natively).toFixed(2)}x its time`,
      );
    },
  },
  {
    // Served with its own policy as a header, as a host may send it, the
    // page works.
    name: 'policy-header',
    async run() {
      policy = ownPolicy;
      await load();
      await extractSample('served with its policy as a header, the page extracts the sample');
    },
  },
  ...cannotStart.map((row) => ({ name: row.name, run: () => cannotStartRow(row) })),
  {
    name: 'from-disk',
    when: () => firefox,
    async run() {
      await load(fromDisk);
      await extractSample('opened from disk, the page extracts the sample');
    },
  },
];

// Nothing but the page's own files. blob: and data: URLs name bytes already
// in the browser: the page's own downloads, and Firefox's built-in font for
// its marks; file: URLs are the page's own files on disk.
function checkRequests() {
  const fetched = requested.filter((url) => !/^(blob|data|file):/.test(url));
  const foreign = fetched.filter((url) => !ownFiles.has(new URL(url).pathname));
  const offsite = fetched.filter((url) => !url.startsWith(origin + '/'));
  check(offsite.length === 0, `no request off the machine (${offsite.join(', ') || 'none'})`);
  check(
    foreign.length === 0,
    `no request beyond the page's own files (${foreign.join(', ') || 'none'})`,
  );
  check(
    served.every((path) => ownFiles.has(path)),
    `the server saw only the page's files (${[...new Set(served)].join(', ')})`,
  );
}

const unknown = only.filter((name) => !ROWS.some((row) => row.name === name));
if (unknown.length > 0) {
  console.error(`no row ${unknown.join(', ')}; the rows: ${ROWS.map((row) => row.name).join(' ')}`);
  process.exit(1);
}

const browser = await launch();
console.log(`page test in ${await browser.version()}`);
// Whether this browser has a directory picker, which the folder rows need.
page = await freshPage(browser);
await load();
const hasPicker = await page.evaluate(() => 'showDirectoryPicker' in window);
await page.close();

for (const row of ROWS) {
  if (only.length > 0 && !only.includes(row.name)) continue;
  if (row.when && !row.when()) {
    if (only.length > 0) console.log(`skip ${row.name}: not for this browser or these archives`);
    continue;
  }
  rowName = row.name;
  requested = [];
  served = [];
  policy = null;
  oneWorker = false;
  scriptErrorsExpected = false;
  page = await freshPage(browser);
  try {
    await row.run();
  } catch (error) {
    check(false, `the row runs to its end (${error.stack ?? error})`);
  }
  checkRequests();
  await page.close();
}

await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });
console.log(failures === 0 ? 'page test: all passed' : `page test: ${failures} FAILED`);
process.exit(failures === 0 ? 0 : 1);
