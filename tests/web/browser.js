// What the browser tests share: the site served on 127.0.0.1, Debian's
// chromium driven headless, a program's page, its screen read back from
// the canvas's pixels, and clicks and keys at the program's coordinates.
'use strict';
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('./serve');

const siteDir = process.env.KNUFFIX_SITE || path.join(__dirname, '../../build-web/site');

async function start() {
  const server = await serve(siteDir);
  const browser = await chromium.launch({
    executablePath: process.env.KNUFFIX_CHROMIUM || '/usr/bin/chromium',
    // Chromium's sandbox cannot start as root (CI machines).
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []
  });
  return { server, browser, close: async () => { await browser.close(); await server.close(); } };
}

// A page of one program in a fresh browser profile (its own storage).
// Every request must stay on our server.
async function openProgram(env, program, context) {
  context = context || await env.browser.newContext({ viewport: { width: 1000, height: 860 } });
  const page = await context.newPage();
  page.foreign = [];
  page.errors = [];
  page.on('request', r => { if (!r.url().startsWith(env.server.url)) page.foreign.push(r.url()); });
  page.on('pageerror', e => page.errors.push(e.message));
  await page.goto(`${env.server.url}play.html?p=${program}`);
  return page;
}

async function waitFor(page, what, test, timeoutMs = 15000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(stepMs);
  }
}

// The screen as the canvas shows it, one RGB triplet per screen pixel
// (sampled at the middle of its enlarged square), or null in text modes.
async function screen(page) {
  const bytes = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    if (!document.body.classList.contains('graphics')) return null;
    const w = 320, h = 200, k = canvas.width / w;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(w * h * 3);
    for (let y = 0, i = 0; y < h; y++)
      for (let x = 0; x < w; x++, i += 3) {
        const at = (Math.floor(y * k + k / 2) * canvas.width + Math.floor(x * k + k / 2)) * 4;
        rgb[i] = data[at]; rgb[i + 1] = data[at + 1]; rgb[i + 2] = data[at + 2];
      }
    let s = '';
    for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
    return s;
  });
  if (bytes === null) return null;
  const s = Buffer.from(bytes, 'latin1');
  return {
    rgb: s,
    same(other) { return s.equals(other.rgb); },
    at(x, y) { const i = (y * 320 + x) * 3; return [s[i], s[i + 1], s[i + 2]]; },
    // The share of pixels in a box for which `test(r, g, b)` holds.
    share(test, x1 = 0, y1 = 0, x2 = 319, y2 = 199) {
      let n = 0, all = 0;
      for (let y = y1; y <= y2; y++)
        for (let x = x1; x <= x2; x++, all++) if (test(...this.at(x, y))) n++;
      return n / all;
    },
    // A box's pixels as one string, to compare.
    box(x1, y1, x2, y2) {
      let out = '';
      for (let y = y1; y <= y2; y++) out += s.subarray((y * 320 + x1) * 3, (y * 320 + x2 + 1) * 3).toString('hex');
      return out;
    },
    colours() { const c = new Set(); for (let i = 0; i < s.length; i += 3) c.add(s[i] << 16 | s[i + 1] << 8 | s[i + 2]); return c.size; }
  };
}

// Where screen pixel (x, y) is on the page.
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x + 0.5) * r.width / 320, y: r.top + (y + 0.5) * r.height / 200 };
}

async function moveTo(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
}

async function click(page, x, y, button = 'left', holdMs = 60) {
  await moveTo(page, x, y);
  await page.mouse.down({ button });
  await page.waitForTimeout(holdMs);
  await page.mouse.up({ button });
}

const text = page => page.evaluate(() => document.getElementById('text').textContent);

module.exports = { start, openProgram, waitFor, screen, moveTo, click, text };
