// Uses the page in headless Chromium, or Firefox, as a person would, served
// from a local server of its own:
//   - it starts ready, and Extract with nothing chosen shows the "More
//     information needed" box, dismissed from the keyboard;
//   - the sample set as the file input, Extract by keyboard: both downloads
//     match samples/SHA256SUMS, and the decoder's lines are in the log;
//   - a damaged copy shows the "Extract failed" box, offers no file under
//     its own name that is not whole (what the failed entry expanded comes
//     under the extractor's name for it), and the page then unpacks the
//     sample again;
//   - where the browser has a directory picker, the Arena2 folder path
//     writes both files into the folder, found as packed.dat in any case (a
//     folder of the origin's private file system stands in for the picker,
//     which a test cannot answer); elsewhere the page offers no such button;
//   - no request went anywhere but to the page's own files.
// Screenshots before, during and after at 1280x800 and at a phone's width go
// to SHOTS; the "during" ones need LARGE, an archive slow enough to catch.
//
//   [KESTRUNE_BROWSER=firefox] node page_test.mjs SITE SAMPLES SHOTS [LARGE]
//
// Every wait is bounded; the browser's profile is made afresh and removed.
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
import { delimiter, extname, join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, samples, shots, large] = process.argv.slice(2).map((arg) => resolve(arg));
if (!shots) {
  console.error('usage: [KESTRUNE_BROWSER=firefox] node page_test.mjs SITE SAMPLES SHOTS [LARGE]');
  process.exit(1);
}
const firefox = process.env.KESTRUNE_BROWSER === 'firefox';

const WAIT = { timeout: 8000 };
const SCREENS = [
  { name: 'desktop', width: 1280, height: 800, deviceScaleFactor: 1 },
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 2 },
];
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

const sums = new Map(
  readFileSync(join(samples, 'SHA256SUMS'), 'utf8')
    .trim()
    .split('\n')
    .map((line) => line.split(/\s+/).reverse()),
);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

// The page's own files, and every request the server saw.
const ownFiles = new Set(['/', ...readdirSync(site).map((name) => '/' + name)]);
const served = [];
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://localhost').pathname;
  served.push(path);
  const file = path === '/' ? '/index.html' : path;
  if (!ownFiles.has(path)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
  response.end(readFileSync(join(site, file)));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

function onPath(...names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH`);
}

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
const browser = await launch();
console.log(`page test in ${await browser.version()}`);

const requested = [];
const page = await browser.newPage();
page.on('request', (request) => requested.push(request.url()));
page.on('pageerror', (error) => check(false, `no script error (${error.message})`));

// Damaged: the sample cut in half, so that a chunk finds no stream header.
const sample = join(samples, 'PACKED.DAT');
const whole = readFileSync(sample);
const damaged = join(work, 'damaged', 'PACKED.DAT');
mkdirSync(join(work, 'damaged'));
writeFileSync(damaged, whole.subarray(0, whole.length >> 1));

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

// Waits for the command to end.
const idle = () =>
  showingPage(page.waitForFunction(() => !document.getElementById('extract').disabled, WAIT));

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

// Load.
const loadStarted = Date.now();
await page.goto(origin + '/', { waitUntil: 'load' });
await idle();
const loadTime = Date.now() - loadStarted;
check(true, `page ready in ${loadTime} ms`);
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

// Nothing chosen.
await pressExtract();
await expectWarning('More information needed', 'Please specify source file and destination path.');
await idle();

// The sample.
await choose(sample);
await shoot('1-before');
let started = Date.now();
await pressExtract();
await idle();
let elapsed = Date.now() - started;
let files = await downloadAll();
check(files.length === 2, `two downloads (${files.map((file) => file.name).join(', ')})`);
const expanded = new Map(files.map(({ name, bytes }) => [name, bytes]));
for (const { name, bytes } of files) {
  check(sums.get(name) === sha256(bytes), `${name} matches SHA256SUMS`);
}
check((await text('#log')).includes('Literal setting: 0\n'), "the log holds the decoder's lines");
check((await text('#file-label')) === '', 'the file label is cleared');
check(await page.$eval('#progress', (bar) => bar.value === 0), 'the progress bar is back at 0');
const seconds = Number((await text('#status')).match(/in ([\d.]+) s/)?.[1]);
check(seconds >= 0, `the sample extracted in ${seconds} s in the module (${elapsed} ms in all)`);
await page.click('#log-box summary');
await shoot('3-after');
await page.click('#log-box summary');

// A damaged copy: the failure box, no partial download, and the page goes on.
await choose(damaged);
await pressExtract();
await expectWarning(
  'Extract failed',
  'Extract failed. Please check your paths and try again.',
  '4-failed-box',
);
await idle();
check((await text('#log')).includes('Error: '), 'the log holds the decoder\'s "Error: " line');
await shoot('4-failed-after');
files = await downloadAll();
check(
  files.every(({ name, bytes }) => !sums.has(name) || sums.get(name) === sha256(bytes)),
  `every file offered under its own name after the failure is whole (${files.map((file) => file.name).join(', ')})`,
);
// The rest is what the failed entry expanded before the fault, as it was:
// the cut stream's last literal may have lost bits, the bytes before it not.
const leftovers = files.filter(({ name }) => !sums.has(name));
const startsLike = (entry, bytes) =>
  entry !== undefined &&
  bytes.length < entry.length &&
  entry.subarray(0, bytes.length - 1).equals(bytes.subarray(0, bytes.length - 1));
check(
  leftovers.length > 0 &&
    leftovers.every(({ name, bytes }) =>
      startsLike(expanded.get(name.replace(/(\.\d+)?\.part$/, '')), bytes),
    ),
  `the failed entry's bytes are offered as such (${leftovers.map((file) => `${file.name}, ${file.bytes.length} bytes`).join(', ')})`,
);
await choose(sample);
await pressExtract();
await idle();
files = await downloadAll();
check(
  files.length === 2 && files.every(({ name, bytes }) => sums.get(name) === sha256(bytes)),
  'after the failure the sample extracts again',
);

// The folder path, into a folder of the origin's private file system.
async function extractIntoFolder() {
  await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle('Arena2', { create: true });
    const writable = await (
      await folder.getFileHandle('packed.dat', { create: true })
    ).createWritable();
    await writable.write(bytes);
    await writable.close();
    window.showDirectoryPicker = async () => folder;
  }, whole.toString('base64'));
  await page.click('#pick-folder');
  await page.waitForFunction(
    () => document.getElementById('chosen').textContent.startsWith('Folder'),
    WAIT,
  );
  await pressExtract();
  await idle();
  await page.waitForFunction(() => document.querySelectorAll('#downloads li').length === 2, WAIT);
  const written = await page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('Arena2');
    const hashes = {};
    for (const name of ['ARCH3D.BSA', 'DAGGER.SND']) {
      const file = await (await folder.getFileHandle(name)).getFile();
      const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
      hashes[name] = [...new Uint8Array(digest)]
        .map((byte) => byte.toString(16).padStart(2, '0'))
        .join('');
    }
    return hashes;
  });
  for (const [name, hash] of Object.entries(written)) {
    check(sums.get(name) === hash, `${name} written into the folder matches SHA256SUMS`);
  }
  await shoot('5-folder');

  // A folder that refuses the files: the failure box, and the files offered
  // as downloads instead.
  await page.evaluate(async () => {
    const arena2 = await (await navigator.storage.getDirectory()).getDirectoryHandle('Arena2');
    const refusing = {
      name: 'Arena2 (read-only)',
      values: () => arena2.values(),
      getFileHandle: async () => {
        throw new DOMException('The user did not allow it.', 'NotAllowedError');
      },
    };
    window.showDirectoryPicker = async () => refusing;
  });
  await page.click('#pick-folder');
  await page.waitForFunction(
    () => document.getElementById('chosen').textContent.includes('read-only'),
    WAIT,
  );
  await pressExtract();
  await expectWarning('Extract failed', 'Extract failed. Please check your paths and try again.');
  await idle();
  check((await text('#log')).includes('did not allow'), 'the log says why the folder took no file');
  files = await downloadAll();
  check(
    files.length === 2 && files.every(({ name, bytes }) => sums.get(name) === sha256(bytes)),
    'a folder that refuses the files leaves them as downloads',
  );
}

// Where the browser has no directory picker, the page offers only downloads.
if (await page.evaluate(() => 'showDirectoryPicker' in window)) {
  await extractIntoFolder();
} else {
  check(
    await page.$eval('#pick-folder', (button) => getComputedStyle(button).display === 'none'),
    'no folder button without a picker',
  );
}

// During: a large archive, caught while it is being written.
if (large) {
  await page.reload({ waitUntil: 'load' });
  await idle();
  await choose(large);
  for (const screen of SCREENS) {
    await page.setViewport(screen);
    await page.click('#extract');
    await page.waitForFunction(() => document.getElementById('progress').value > 0, WAIT);
    await page.screenshot({ path: join(shots, `2-during-${screen.name}.png`), fullPage: true });
    started = Date.now();
    await idle();
    elapsed = Date.now() - started;
    check(true, `large archive finished ${elapsed} ms after the shot`);
  }
  await page.setViewport(SCREENS[0]);
  await page.click('#extract');
  await idle();
  console.log(`large archive: ${await text('#status')}`);
}

// Nothing but the page's own files.
// blob: and data: URLs name bytes already in the browser: the page's own
// downloads, and Firefox's built-in font for its marks.
const fetched = requested.filter((url) => !/^(blob|data):/.test(url));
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

await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });
console.log(failures === 0 ? 'page test: all passed' : `page test: ${failures} FAILED`);
process.exit(failures === 0 ? 0 : 1);
