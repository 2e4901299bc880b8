// What a frame costs in the browser: the time the program runs in its
// wakes (from the end of a sleep to the next: Asyncify rewinding the
// stack, the program's own work, the present into the canvas, Asyncify
// unwinding the stack), over a few seconds of the option menu and of a
// game, as a share of the time passed and per 70 Hz frame; beside them the
// editor waiting for input, and in each the share that is Asyncify's
// alone. Run with `node tests/web/frame_bench.js` after scripts/web.sh
// build; figures in docs/performance.md.
'use strict';
const { start, openProgram, waitFor, screen, moveTo } = require('./browser');

const seconds = Number(process.env.KNUFFIX_BENCH_SECONDS || 5);
const frameMs = 1000 / 70;

async function measure(page, what) {
  const take = () => page.evaluate(() => {
    const t = Module.knuffixTiming, s = Module.knuffixPage.stats;
    return { busy: t.busyMs, asyncify: t.asyncifyMs, wakes: t.wakes, now: performance.now(), drawMs: s.drawMs, frames: s.frames };
  });
  const a = await take();
  await page.waitForTimeout(seconds * 1000);
  const b = await take();
  const elapsed = b.now - a.now, busy = b.busy - a.busy, asyncify = b.asyncify - a.asyncify;
  const wakes = b.wakes - a.wakes, frames = b.frames - a.frames;
  const share = ms => (100 * ms / elapsed).toFixed(2);
  console.log(`${what}: busy ${share(busy)} % of the time, ${(busy / (elapsed / frameMs)).toFixed(3)} ms per ` +
    `${frameMs.toFixed(2)} ms frame; Asyncify's rewinding and unwinding ${share(asyncify)} %; ` +
    `${(wakes * 1000 / elapsed).toFixed(0)} wakes a second, ${(1000 * busy / wakes).toFixed(0)} µs each ` +
    `(${(1000 * asyncify / wakes).toFixed(0)} µs Asyncify's); ${frames} frames drawn, ` +
    `${(frames ? (b.drawMs - a.drawMs) / frames : 0).toFixed(3)} ms each to the canvas`);
}

(async () => {
  const env = await start();
  try {
    const page = await openProgram(env, 'knuffix');
    await waitFor(page, 'the intro', async () => { const s = await screen(page); return s && s.colours() > 16; });
    await page.locator('#screen').focus();
    await page.keyboard.press('Escape');
    await waitFor(page, 'the menu', async () => { const s = await screen(page); return s && s.share((r, g, b) => b > r + 15 && b > g + 15) > 0.3; });
    await moveTo(page, 160, 100);
    await measure(page, 'option menu');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(1500);
    await moveTo(page, 150, 140);
    await measure(page, 'game');
    // The editor waiting for input, which only wakes and sleeps.
    const editor = await openProgram(env, 'pxfedit');
    await waitFor(editor, 'the editor', async () => { const s = await screen(editor); return s && s.colours() > 16; });
    await editor.waitForTimeout(1000);
    await measure(editor, 'the editor waiting');
  } finally {
    await env.close();
  }
})();
