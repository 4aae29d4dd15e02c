// What the browser test stands on: a real krannovelt-server on a free port
// of 127.0.0.1 with a temporary SQLite database and its bots, Debian's
// Chromium driven by puppeteer-core, a PNG reader for the screenshots, and
// the CLI's replay to read a saved game's score. Every wait is bounded.

import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// The program `name` from the environment (KRANNOVELT_SERVER, KRANNOVELT_CLI)
// or the build folder.
function findProgram(variable, name) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of ['build', 'build/server', 'build/cli']) {
    const candidate = path.join(repo, dir, name);
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  throw new Error(`${name} not found: build it (cmake --build build --target ${name}) or set ${variable}`);
}

export const serverProgram = () => findProgram('KRANNOVELT_SERVER', 'krannovelt-server');
export const cliProgram = () => findProgram('KRANNOVELT_CLI', 'krannovelt-cli');

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `check` every 50 ms until it gives a true value or `ms` pass.
export async function until(check, ms, what) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(50);
  }
}

// A server process on 127.0.0.1:port keeping its games in `database`;
// start() waits for /healthz, stop() ends it (SIGKILL with `hard`, as a
// crash would).
export class Server {
  constructor(port, folder) {
    this.port = port;
    this.database = path.join(folder, 'server.sqlite');
    this.log = [];
    this.child = null;
  }

  get base() {
    return `http://127.0.0.1:${this.port}`;
  }

  async start() {
    const args = ['--listen', `127.0.0.1:${this.port}`, '--database', `sqlite:${this.database}`, '--bots'];
    const child = spawn(serverProgram(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
    this.child = child;
    child.stderr.on('data', (chunk) => {
      this.log.push(String(chunk));
      if (this.log.length > 2000) this.log.shift();
    });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    this.exited = exited;
    await until(async () => {
      if (child.exitCode !== null) throw new Error(`server exited: ${this.log.join('')}`);
      try {
        const reply = await fetch(`${this.base}/healthz`);
        return reply.ok;
      } catch {
        return false;
      }
    }, 20000, 'the server\'s /healthz');
  }

  async stop(hard = false) {
    if (!this.child || this.child.exitCode !== null) return;
    this.child.kill(hard ? 'SIGKILL' : 'SIGTERM');
    const done = await Promise.race([this.exited.then(() => true), sleep(5000).then(() => false)]);
    if (!done) {
      this.child.kill('SIGKILL');
      await this.exited;
    }
  }
}

export function tempFolder(label) {
  return mkdtempSync(path.join(os.tmpdir(), `krannovelt-${label}-`));
}

export function removeFolder(folder) {
  rmSync(folder, { recursive: true, force: true });
}

// Debian's Chromium, headless, with a profile of its own.
export async function launchBrowser(profile) {
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: null,
    protocolTimeout: 60000,
  });
}

// A page in a browser context of its own (its own storage), at the given
// screen size; errors of the page's scripts are collected in page.errors.
export async function openPage(browser, url, { width = 1000, height = 800, touch = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('dialog', (dialog) => dialog.accept());
  await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
  if (url) await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The score a saved game ends with, by the CLI's replay of it.
export function replayScore(knvPath) {
  const out = execFileSync(cliProgram(), ['replay', knvPath], { encoding: 'utf8', timeout: 30000 });
  const match = out.match(/^score (\d+):(\d+)$/m);
  if (!match) throw new Error(`no score in the replay:\n${out}`);
  return `${match[1]}:${match[2]}`;
}

// A PNG as puppeteer's screenshots are (8 bits a channel, RGB or RGBA, not
// interlaced): {width, height, pixel(x, y) → [r, g, b]}.
export function readPng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + i] = value & 255;
    }
  }
  return {
    width,
    height,
    pixel(x, y) {
      const at = y * stride + x * channels;
      return [pixels[at], pixels[at + 1], pixels[at + 2]];
    },
  };
}

