// The page's speed against the native program's: the page extracts ARCHIVE
// in headless Chromium and in Firefox, each browser held to four cores
// (taskset -c 0-3 on the browser and every process it starts), and
// kestrune-cli extracts the same archive on one core (taskset -c 0). Each
// round runs, for each browser, the page once and the native program once,
// and takes the ratio of the two within the pair, so that a machine that
// slows down for a while slows both. One untimed run of each goes first, so
// that the archive is in the page cache and the module compiled.
//
// The page's time is the one it reports for the run, from the Extract
// command's start to its end, unrounded; the native program's is its whole
// process, outputs written to a new folder that is removed, untimed, before
// the next run.
//
//   node bench/page_bench.mjs SITE_DIR ARCHIVE ROUNDS [KESTRUNE_CLI]
//
// SITE_DIR is the built page (build/web/site), ARCHIVE an archive such as
// make_bench_set's hard set (see bench/extract.sh), KESTRUNE_CLI the native
// program (by default build/release/cli/kestrune-cli). It needs the npm
// packages of tests/web (npm ci there) and Debian's chromium and
// firefox-esr. Prints per browser one line: the median of the ratios,
// the page's time over the native program's, and their range, e.g.
//   page chromium 1.27 (1.20-1.35)
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { contentType } from '../tests/web/content_type.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [site, archive, roundsArg, cliArg] = process.argv.slice(2);
const rounds = Number(roundsArg);
if (!site || !archive || !(rounds >= 1)) {
  console.error('usage: node bench/page_bench.mjs SITE_DIR ARCHIVE ROUNDS [KESTRUNE_CLI]');
  process.exit(1);
}
const cli = resolve(cliArg ?? join(root, 'build/release/cli/kestrune-cli'));
const siteDir = resolve(site);
const archivePath = resolve(archive);
for (const needed of [join(siteDir, 'index.html'), archivePath, cli]) {
  if (!existsSync(needed)) {
    console.error(`page_bench: ${needed} is missing`);
    process.exit(1);
  }
}

const require = createRequire(join(root, 'tests/web/package.json'));
const { default: puppeteer } = await import(pathToFileURL(require.resolve('puppeteer-core')));

function onPath(...names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH`);
}
const taskset = onPath('taskset');

const ownFiles = new Set(readdirSync(siteDir));
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://localhost').pathname;
  const file = path === '/' ? 'index.html' : path.slice(1);
  if (!ownFiles.has(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': contentType(file) });
  response.end(readFileSync(join(siteDir, file)));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

const work = mkdtempSync(join(tmpdir(), 'kestrune-page-bench-'));

// The browser started through taskset, so that it and every process it
// starts keep to cores 0-3: puppeteer puts its own arguments first, so the
// wrapper is a script of its own.
function onFourCores(name, executable) {
  const wrapper = join(work, name);
  writeFileSync(wrapper, `#!/bin/sh\nexec ${taskset} -c 0-3 ${executable} "$@"\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

async function launch(name) {
  if (name === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: onFourCores('firefox', onPath('firefox-esr', 'firefox')),
      headless: true,
      userDataDir: join(work, 'firefox-profile'),
    });
  }
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: onFourCores('chromium', onPath('chromium', 'chromium-browser')),
    headless: true,
    args: [...args, `--user-data-dir=${join(work, 'chromium-profile')}`],
  });
}

// A page with the archive chosen, ready to extract; every run's report is
// caught from the worker's last message of it.
async function openPage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.runs = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', ({ data }) => {
          if (data.op === 'done') window.runs.push({ status: data.status, seconds: data.seconds });
        });
      }
    };
  });
  await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('archive').disabled);
  await (await page.$('#archive')).uploadFile(archivePath);
  await page.waitForFunction(() => document.getElementById('chosen').textContent.includes('bytes'));
  return page;
}

// One run of the page; its time in seconds.
async function pageRun(page) {
  const before = await page.evaluate(() => window.runs.length);
  await page.click('#extract');
  await page.waitForFunction(
    (count) => window.runs.length > count && !document.getElementById('archive').disabled,
    { timeout: 120000 },
    before,
  );
  const run = await page.evaluate(() => window.runs.at(-1));
  if (run.status !== 'extracted') throw new Error(`the page's run ended ${run.status}`);
  return run.seconds;
}

// One run of the native program on one core; its wall time in seconds.
function nativeRun() {
  const out = join(work, 'native');
  rmSync(out, { recursive: true, force: true });
  const begun = process.hrtime.bigint();
  execFileSync(taskset, ['-c', '0', cli, '-q', archivePath, out], { stdio: 'ignore' });
  const seconds = Number(process.hrtime.bigint() - begun) / 1e9;
  rmSync(out, { recursive: true, force: true });
  return seconds;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const browsers = [];
try {
  for (const name of ['chromium', 'firefox']) {
    const browser = await launch(name);
    browsers.push({ name, browser, page: await openPage(browser), ratios: [] });
  }
  for (const entry of browsers) {
    await pageRun(entry.page);
  }
  nativeRun();
  for (let round = 0; round < rounds; ++round) {
    for (const entry of browsers) {
      const inPage = await pageRun(entry.page);
      entry.ratios.push(inPage / nativeRun());
    }
  }
  for (const { name, ratios } of browsers) {
    const low = Math.min(...ratios).toFixed(2);
    const high = Math.max(...ratios).toFixed(2);
    console.log(`page ${name} ${median(ratios).toFixed(2)} (${low}-${high})`);
  }
} finally {
  for (const { browser } of browsers) await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
