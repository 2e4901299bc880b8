// The site in a real browser (Debian's chromium, headless): the game from
// its start-up text to a game with blows, the scythe and the pause, its
// sound in Web Audio, its settings and the editor's pictures kept across
// a reload. Run with `node --test` after scripts/web.sh build.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { start, openProgram, waitFor, screen, moveTo, click, text } = require('./browser');

const gameDir = process.env.KNUFFIX_GAME_DIR || path.join(__dirname, '../../build/game');

// The middle row of menu item k (START 0 .. BEENDEN 5): words of the title
// font's height + 2, each row 7 lines taller, the column centred.
function itemRow(k) {
  const pictureHeight = fs.readFileSync(path.join(gameDir, 'GRAPHICS/font1.fnt'))[6] + 2;
  const top = Math.floor((200 - 6 * (pictureHeight + 7)) / 2);
  return top + k * (pictureHeight + 7) + Math.floor((pictureHeight + 6) / 2);
}

// The nine holes (x1, y1, x2, y2) of the field.
const holes = [[142, 99, 192, 117], [91, 113, 141, 132], [181, 118, 231, 136], [41, 128, 90, 146],
  [131, 133, 180, 150], [221, 137, 270, 155], [80, 147, 130, 165], [170, 151, 220, 170], [119, 166, 169, 184]];
const counterBox = [0, 170, 70, 199];  // the hit counter at the bottom left
const park = [300, 60];                // a place for the hammer away from holes and counter

const isMenuTile = (r, g, b) => b > r + 15 && b > g + 15;  // the menu's blue and violet
const isGrass = (r, g, b) => g > r + 20 && g > b + 20;
const isTimeBarRed = (r, g, b) => r > 120 && g * 5 <= r + 30 && b * 5 <= r + 30;
// A rat's fur in a hole's dark middle: light and hardly coloured.
const isFur = (r, g, b) => r + g + b > 330 && Math.max(r, g, b) - Math.min(r, g, b) < 60;

function holeMiddle(h) { return [Math.round((h[0] + h[2]) / 2), Math.round((h[1] + h[3]) / 2)]; }
function furIn(s, h) {
  const inset = 8;
  return s.share(isFur, h[0] + inset, h[1] + 2, h[2] - inset, h[3] - 2);
}
// The counter's digits as a mask of what is not grass: the grass below
// them waves from frame to frame.
const counter = s => {
  let mask = '';
  for (let y = counterBox[1]; y <= counterBox[3]; y++)
    for (let x = counterBox[0]; x <= counterBox[2]; x++) mask += isGrass(...s.at(x, y)) ? '.' : '#';
  return mask;
};
// Blood raised by a hit, just above and in a hole.
const isBlood = (r, g, b) => r > 150 && g < 80 && b < 80;
const bloodAt = (s, h) => s.share(isBlood, h[0] - 8, h[1] - 10, h[2], h[3]);
const audioState = page => page.evaluate(() => Module.knuffixAudio.context && Module.knuffixAudio.context.state);
const takePeak = page => page.evaluate(() => Module.knuffixAudio.takePeak());

// The loudest the program made Web Audio play within `ms`: both what it
// handed over and what the analyser on the output heard.
async function loudness(page, ms) {
  let handed = 0, heard = 0;
  for (const end = Date.now() + ms; Date.now() < end;) {
    handed = Math.max(handed, await takePeak(page));
    heard = Math.max(heard, await page.evaluate(() => Module.knuffixAudio.outputPeak()));
    await page.waitForTimeout(15);
  }
  return { handed, heard };
}

async function waitForScreen(page, what, test, timeoutMs) {
  return waitFor(page, what, async () => { const s = await screen(page); return s && test(s) ? s : null; }, timeoutMs);
}

// The slider's bar along the bottom: a row of light pixels nearly across.
const sliderOpen = s => {
  for (let y = 175; y < 200; y++) if (s.share((r, g) => r > 200 && g > 200, 20, y, 300, y) > 0.8) return true;
  return false;
};
// Opens the slider of menu item k with a click (again, should the menu
// still be fading in).
async function openSlider(page, k) {
  for (let tries = 0; tries < 5; tries++) {
    await moveTo(page, 160, itemRow(k));
    await page.waitForTimeout(300);
    await click(page, 160, itemRow(k));
    await page.waitForTimeout(300);
    if (sliderOpen(await screen(page))) return;
  }
  throw new Error(`the slider of item ${k} did not open`);
}

// Esc ends the intro when its current frame is over; under a heavy load
// a key may come before the intro reads keys, so it is pressed again
// until the menu shows.
async function escToMenu(page) {
  for (let tries = 0; tries < 4; tries++) {
    await page.locator('#screen').focus();
    await page.keyboard.press('Escape');
    try {
      return await waitForScreen(page, 'the option menu', inMenu, 4000);
    } catch (e) { /* still in the intro */ }
  }
  throw new Error('Esc did not reach the option menu');
}

const inGame = s => s.share(isTimeBarRed, 2, 2, 200, 12) > 0.9 && s.share(isGrass, 0, 60, 319, 199) > 0.4;
// Still in the game later on: the time bar shrinks towards its left end as
// the game goes (the more, the slower a loaded machine runs the test).
const stillInGame = s => s.share(isTimeBarRed, 2, 2, 20, 12) > 0.9 && s.share(isGrass, 0, 60, 319, 199) > 0.4;
const inMenu = s => s.share(isMenuTile) > 0.3;

let env;
test.before(async () => { env = await start(); });
test.after(async () => { await env.close(); });

test('the game: start-up text, intro, menu, a game with a hit, the scythe and the pause, all audible', async () => {
  const page = await openProgram(env, 'knuffix');
  await waitFor(page, 'the start-up text', async () => (await text(page)).includes('Starte Knuffix...'));
  assert.match(await text(page), /Knuffix v1\.2[\s\S]*Lade knuffix\.cfg\.\.\.[\s\S]*Lade Grafiken\.\.\./);
  // The intro: a moving picture of many colours.
  const first = await waitForScreen(page, 'the intro', s => s.colours() > 16);
  await page.waitForTimeout(600);
  assert.ok(!(await screen(page)).same(first), 'the intro moves');

  await click(page, 160, 100);
  await waitFor(page, 'a running audio context', async () => (await audioState(page)) === 'running', 3000);
  await escToMenu(page);

  // The volume slider knocks at each new value.
  await openSlider(page, 4);
  await takePeak(page);
  await moveTo(page, 200, itemRow(4));
  const knock = await loudness(page, 800);
  assert.ok(knock.handed > 0.05, `the knock reached Web Audio (peak ${knock.handed})`);
  assert.ok(knock.heard > 0.02, `the analyser heard the knock (peak ${knock.heard})`);
  await click(page, 200, itemRow(4), 'right');  // leaves the slider unchanged

  await page.waitForTimeout(500);
  await click(page, 160, itemRow(0));
  let s = await waitForScreen(page, 'a game', inGame);
  await moveTo(page, ...park);

  // A blow on a hole with a rat in it counts one (the blood shows it was
  // a hit); a second blow on the squashed rat costs one, which brings back
  // the digits from before the hit. A rat may sink before the blow lands:
  // a miss, after which another rat is tried.
  let before = null, hit = false, ratHole;
  for (let tries = 0; tries < 4 && !hit; tries++) {
    s = await waitForScreen(page, 'a rat in a hole', s => holes.some(h => furIn(s, h) > 0.3), 20000);
    if (before === null) before = counter(s);  // 0, the game's fade-in long over
    ratHole = holes.reduce((a, b) => (furIn(s, b) > furIn(s, a) ? b : a));
    const bloodBefore = bloodAt(s, ratHole);
    await takePeak(page);
    await click(page, ...holeMiddle(ratHole));
    const blow = await loudness(page, 800);  // the swing lands its blow some frames after the click
    assert.ok(blow.handed > 0.05, `the hammer blow reached Web Audio (peak ${blow.handed})`);
    s = await screen(page);
    hit = bloodAt(s, ratHole) > bloodBefore;
    if (!hit) before = counter(s);
  }
  assert.ok(hit, 'a blow hit a rat');
  assert.ok(counter(s) !== before, 'the counter changed after the hit');
  await click(page, ...holeMiddle(ratHole));
  await page.waitForTimeout(800);
  assert.ok(counter(await screen(page)) === before, 'a blow on the squashed rat brings back the digits from before the hit');

  // Space pauses: the picture stands still (the time bar too) until a click.
  await page.keyboard.press('Space');
  await page.waitForTimeout(400);
  const paused = await screen(page);
  await page.waitForTimeout(700);
  assert.ok((await screen(page)).same(paused), 'nothing moves in the pause');
  // A click goes on (once the pause screen has taken its first frames).
  let goesOn = null;
  for (let tries = 0; tries < 3 && !goesOn; tries++) {
    await click(page, ...park);
    goesOn = await waitForScreen(page, 'the game going on', s => stillInGame(s) && !s.same(paused), 3000).catch(() => null);
  }
  assert.ok(goesOn, 'a click ends the pause');

  // The code gives unlimited charges; the held right button sweeps the
  // field again and again, and every rat it takes counts.
  await page.keyboard.type('qumzt', { delay: 150 });  // the game takes one key a frame and drops the rest
  const beforeScythe = counter(await screen(page));
  await moveTo(page, ...park);
  await page.mouse.down({ button: 'right' });
  await waitForScreen(page, 'the scythe counting rats', s => counter(s) !== beforeScythe, 15000);
  await page.mouse.up({ button: 'right' });

  assert.deepStrictEqual(page.foreign, [], 'nothing fetched from another host');
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

// The second version runs the same ways through its waits: the intro,
// the menu, a game.
test('knuffix2: the intro, the menu and a game', async () => {
  const page = await openProgram(env, 'knuffix2');
  await waitForScreen(page, 'the intro', s => s.colours() > 16);
  await escToMenu(page);
  await page.waitForTimeout(500);
  await click(page, 160, itemRow(0));
  const s = await waitForScreen(page, 'a game', inGame);
  await page.waitForTimeout(500);
  assert.ok(!(await screen(page)).same(s), 'the game moves');
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});

// knuffix.cfg written by the menu survives a reload, whether BEENDEN wrote
// it or leaving the page did (the program saves on its way out, and the
// page keeps a copy in localStorage: here IndexedDB is made to never
// finish what the page being left hands it, as when the page closes first).
const settingsCases = [
  { how: 'BEENDEN', leave: async page => {
    await click(page, 160, itemRow(5));
    await waitFor(page, 'the program\'s end', async () => (await text(page)).includes('Programm beendet'));
    await waitFor(page, 'the settings stored', () => page.evaluate(() => Module.knuffixSaves > 0));
  } },
  { how: 'leaving the page before IndexedDB has them', leave: async page => {
    await page.evaluate(() => { IDBFS.reconcile = function () { /* never done */ }; });
  } }
];
for (const { how, leave } of settingsCases) {
  test(`knuffix.cfg written by the menu survives a reload: ${how}`, async () => {
    const page = await openProgram(env, 'knuffix');
    const read = () => page.evaluate(() => Array.from(FS.readFile('/home/web_user/knuffix/knuffix.cfg')));
    const copyKept = () => page.evaluate(() => localStorage.getItem('knuffix-files') !== null);
    const toMenu = async () => {
      await waitFor(page, 'the start-up text', async () => (await text(page)).includes('Starte Knuffix...'));
      await waitForScreen(page, 'the intro', s => s.colours() > 16);
      await escToMenu(page);
    };
    await toMenu();
    assert.match(await text(page), /nicht gefunden/);
    // The volume slider set at x 100: 22.
    await openSlider(page, 4);
    await click(page, 100, itemRow(4));
    await page.waitForTimeout(300);
    await leave(page);

    await page.reload();
    await toMenu();
    assert.doesNotMatch(await text(page), /nicht gefunden/, 'the settings file was found after the reload');
    assert.deepStrictEqual(await read(), [22, 70, 0, 4, 0, 75, 0, 0, 0]);
    // Once IndexedDB has the files, the copy goes, and they come from there.
    await waitFor(page, 'the copy dropped', async () => !(await copyKept()));
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await toMenu();
    assert.deepStrictEqual(await read(), [22, 70, 0, 4, 0, 75, 0, 0, 0]);
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
}

test('pxfedit paints a pixel and saves a picture that is still there after a reload', async () => {
  const cell = (i, j) => [5 * i + 3, 5 * j + 23];
  const swatch = k => [4 * (k % 64) + 2, 6 * Math.floor(k / 64) + 178];
  const page = await openProgram(env, 'pxfedit');
  await waitForScreen(page, 'the editor', s => s.colours() > 16);
  await page.locator('#screen').focus();
  const typeLine = async line => { await page.keyboard.type(line); await page.keyboard.press('Enter'); await page.waitForTimeout(150); };
  // A new picture of 5 x 1 pixels, colour 40 in its first one, saved as BILD.
  await click(page, 30, 7);
  await page.waitForTimeout(200);
  await typeLine('5');
  await typeLine('1');
  await page.keyboard.press('n');
  await page.waitForTimeout(200);
  await click(page, ...swatch(40));
  await click(page, ...cell(0, 0));
  await moveTo(page, 300, 100);
  await page.waitForTimeout(200);
  let s = await screen(page);
  const ink = s.at(...swatch(40)).join();
  assert.strictEqual(s.at(...cell(0, 0)).join(), ink, 'the pixel is painted');
  assert.notStrictEqual(s.at(...cell(1, 0)).join(), ink);
  const saves = await page.evaluate(() => Module.knuffixSaves || 0);
  await click(page, 140, 7);
  await page.waitForTimeout(200);
  await typeLine('bild');
  await waitFor(page, 'the picture stored', async () => (await page.evaluate(() => Module.knuffixSaves || 0)) > saves);
  const read = p => p.evaluate(() => Array.from(FS.readFile('/home/web_user/knuffix/bild.PXF')));
  const saved = await read(page);

  await page.reload();
  await waitForScreen(page, 'the editor again', s => s.colours() > 16);
  assert.deepStrictEqual(await read(page), saved);
  // Loaded again, the picture shows its painted pixel.
  await page.locator('#screen').focus();
  await click(page, 85, 7);
  await page.waitForTimeout(200);
  await typeLine('bild');
  await moveTo(page, 300, 100);
  await page.waitForTimeout(300);
  s = await screen(page);
  assert.strictEqual(s.at(...cell(0, 0)).join(), s.at(...swatch(40)).join(), 'the loaded picture has its pixel');
  assert.notStrictEqual(s.at(...cell(1, 0)).join(), s.at(...swatch(40)).join());
  assert.deepStrictEqual(page.errors, []);
  await page.context().close();
});
