// What a frame costs in the browser: the time the program runs between
// its sleeps (its own work, the present into the canvas included), over
// a few seconds of the option menu and of a game, as a share of the time
// passed and per 70 Hz frame; beside them the editor waiting for input,
// what waking and sleeping alone cost. Run with `node tests/web/frame_bench.js`
// after scripts/web.sh build; figures in docs/performance.md.
'use strict';
const { start, openProgram, waitFor, screen, moveTo, click } = require('./browser');

const seconds = Number(process.env.KNUFFIX_BENCH_SECONDS || 5);
const frameMs = 1000 / 70;

async function measure(page, what) {
  const take = () => page.evaluate(() => ({ busy: Module.knuffixTiming.busyMs, now: performance.now(),
    drawMs: Module.knuffixPage.stats.drawMs, frames: Module.knuffixPage.stats.frames }));
  const a = await take();
  await page.waitForTimeout(seconds * 1000);
  const b = await take();
  const elapsed = b.now - a.now, busy = b.busy - a.busy, frames = b.frames - a.frames;
  console.log(`${what}: busy ${(100 * busy / elapsed).toFixed(2)} % of the time, ` +
    `${(busy / (elapsed / frameMs)).toFixed(3)} ms per 70 Hz frame (${(100 * busy / elapsed).toFixed(2)} % of its ` +
    `${frameMs.toFixed(2)} ms); ${frames} frames drawn, ${(frames ? (b.drawMs - a.drawMs) / frames : 0).toFixed(3)} ms each to the canvas`);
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
    // The floor: the editor waiting for input, which only wakes and sleeps.
    const editor = await openProgram(env, 'pxfedit');
    await waitFor(editor, 'the editor', async () => { const s = await screen(editor); return s && s.colours() > 16; });
    await editor.waitForTimeout(1000);
    await measure(editor, 'the editor waiting');
  } finally {
    await env.close();
  }
})();
