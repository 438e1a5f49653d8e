// The page's fit to the screen in headless Chromium: the page's own rule on every row of the
// fit table it shares with the launcher (tests/fit/fit_cases.txt), then real viewports at
// device pixel ratios 1 to 3, where every game pixel must be a k x k block of device pixels
// at a whole scale k, the canvas inside the viewport always, smooth below 1x with a line about
// full screen where the screen would hold 1x; a change of ratio lays the page out again.
//
// The real viewports stand at device pixel ratios 1, 1.1, 1.25, 1.4, 1.5, 2 and 3: the program and
// scale picked, the canvas k x its window in device pixels on a whole device pixel and inside
// the viewport, and a device-resolution screenshot of the logo in which every game pixel is a
// uniform k x k block at whole scales and smooth below 1x.
//
//   node tests/web/fit_tests.mjs --profile hd --site build-web/site --cases tests/fit/fit_cases.txt
//        --fixture build-test/tests/web/web_fixture_hd
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { inflateSync } from 'node:zlib';

import { loadFixture, parseArgs, scripts, siteInBrowser, skipUnless } from './lib.mjs';

const args = parseArgs(process.argv.slice(2));
const profile = args.profile;
skipUnless(args.site && existsSync(join(args.site, 'index.html')),
    `no web build at ${args.site} (tools/setup.sh web-build makes it)`);
const fixture = loadFixture(args.fixture);
const A = fixture.at, LOGO = fixture.sprites.PIC_LOGO;
const W = A.SCREEN_W, H = A.SCREEN_H;
const LOAD_TIMEOUT = 60000;

// The table's "fit W H RATIO [PROFILE] | PROGRAM SCALE" rows, keyed by what is left of the bar.
function readFitCases(path) {
    const rows = new Map();
    for (const line of readFileSync(path, 'utf8').split('\n')) {
        const [given, wanted] = line.replace(/#.*/, '').split('|').map((s) => s.trim().split(/\s+/));
        if (given[0] !== 'fit') continue;
        const [, w, h, ratio, only = ''] = given;
        rows.set(given.slice(1).join(' '), {
            width: +w, height: +h, ratio: +ratio, only, profile: wanted[0], scale: +wanted[1],
        });
    }
    return rows;
}
const cases = readFitCases(args.cases);

// Real viewports, rows of the table: players' screens and windows, ratios 1, 1.1, 1.25, 1.4, 1.5, 2 and 3
// (Chromium gives 1.4 in single precision, a hair below it).
// Each is opened for the profile it gets (with ?profile= when the row fixes it); panel is where
// the controls go (beside or below the canvas, where the viewport has the room in CSS pixels,
// else over its corner); screen is the whole screen's size in CSS pixels, sharp whether the page
// offers full screen for a sharp picture.
const VIEWPORTS = [
    { row: '1900 980 1', panel: 'over' },
    { row: '1920 1080 1', panel: 'below' },
    { row: '1280 1024 1', panel: 'below' },
    { row: '1920 955 1', panel: 'over', screen: { width: 1920, height: 1080 }, sharp: true },
    { row: '1280 720 1.5', panel: 'over' },
    { row: '1266 654 1.5', panel: 'over', screen: { width: 1266, height: 654 } },
    { row: '1920 1080 1.25', panel: 'beside' },
    { row: '2048 1030 1.25', panel: 'beside' },
    { row: '2560 1320 1.5', panel: 'over' },
    { row: '1745 982 1.1', panel: 'below' },
    { row: '1358 700 1.4', panel: 'over' },
    { row: '1440 800 2 hd', panel: 'beside' },
    { row: '1280 720 3', panel: 'over' },
    { row: '390 844 3', panel: 'below' },
    { row: '2500 1300 1', panel: 'over' },
    { row: '2560 1440 1', panel: 'below' },
    { row: '1440 800 2', panel: 'below' },
    { row: '2100 1100 1.25', panel: 'over' },
    { row: '960 540 2 wqhd', panel: 'over', screen: { width: 1920, height: 1080 }, sharp: true },
];

// One browser and one server for the whole file.
const env = siteInBrowser(args.site);

// A PNG screenshot decoded to RGBA (8-bit RGB or RGBA, no interlace: what Chromium writes).
function decodePng(buf) {
    let at = 8, width = 0, height = 0, colorType = 0;
    const idat = [];
    while (at < buf.length) {
        const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
        const data = buf.subarray(at + 8, at + 8 + len);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            colorType = data[9];
            assert.equal(data[8], 8, 'PNG bit depth');
        } else if (type === 'IDAT') {
            idat.push(data);
        }
        at += 12 + len;
    }
    const bpp = colorType === 6 ? 4 : 3;
    const raw = inflateSync(Buffer.concat(idat));
    const stride = width * bpp;
    const out = Buffer.alloc(width * height * 4);
    let prev = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; ++i) {
            const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            let v = line[i];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[i] = v & 255;
        }
        for (let x = 0; x < width; ++x) {
            out[(y * width + x) * 4] = line[x * bpp];
            out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
            out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
            out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
        }
        prev = line;
    }
    return { width, height, rgba: out };
}

// The grey at a pixel of a decoded screenshot, -1 where it is not grey.
function shotGrey(shot, x, y) {
    const i = (y * shot.width + x) * 4, d = shot.rgba;
    return d[i] === d[i + 1] && d[i] === d[i + 2] ? d[i] : -1;
}

// A part of the canvas as grey levels (-1 where a pixel is not grey), read in the page.
async function canvasGreys(page, x, y, w, h) {
    return page.evaluate(`(() => {
        const d = document.getElementById('screen').getContext('2d').getImageData(${x}, ${y}, ${w}, ${h}).data;
        const out = new Array(${w * h});
        for (let i = 0; i < out.length; ++i) out[i] = d[4*i] === d[4*i+1] && d[4*i] === d[4*i+2] ? d[4*i] : -1;
        return out;
    })()`);
}

// Where the page put the canvas, in CSS pixels, and what it decided.
async function layout(page) {
    return page.evaluate(`(() => {
        const c = document.getElementById('screen'), b = c.getBoundingClientRect();
        return { x: b.left, y: b.top, w: b.width, h: b.height, rendering: getComputedStyle(c).imageRendering,
                 profile: mizl.profile, scale: mizl.scale, ratio: devicePixelRatio,
                 sharpLine: !document.getElementById('sharp').hidden,
                 panel: ['beside', 'below', 'over'].find((p) => document.getElementById('stage').classList.contains(p)),
                 panelBox: (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(document.getElementById('panel').getBoundingClientRect()),
                 sw: document.documentElement.scrollWidth, sh: document.documentElement.scrollHeight };
    })()`);
}

// The logo as the screen shows it: at a whole scale k each of its pixels a k x k block of
// device pixels, exactly the canvas's pixel; below 1x greys between the picture's own.
async function checkLogoOnScreen(page, r, scale) {
    const logo = await canvasGreys(page, A.LOGO_X, A.LOGO_Y, LOGO.w, LOGO.h);
    const shot = decodePng(await page.deviceScreenshot());
    const ratio = r.ratio;
    assert.equal(shot.width, Math.round(page.viewport.width * ratio), 'the screenshot is in device pixels');
    const x0 = Math.round(r.x * ratio), y0 = Math.round(r.y * ratio);
    if (Number.isInteger(scale)) {
        let wrong = 0, first = '';
        for (let cy = 0; cy < LOGO.h; ++cy) {
            for (let cx = 0; cx < LOGO.w; ++cx) {
                for (let k = 0; k < scale * scale; ++k) {
                    const sx = x0 + (A.LOGO_X + cx) * scale + (k % scale);
                    const sy = y0 + (A.LOGO_Y + cy) * scale + Math.floor(k / scale);
                    const got = shotGrey(shot, sx, sy);
                    if (got !== logo[cy * LOGO.w + cx]) {
                        wrong += 1;
                        first ||= `device pixel ${sx},${sy} is ${got}, game pixel ${cx},${cy} of the logo is ${logo[cy * LOGO.w + cx]}`;
                    }
                }
            }
        }
        assert.equal(wrong, 0, `device pixels of the logo that are not their game pixel (${first})`);
        assert.equal(r.rendering, 'pixelated');
    } else {
        const own = new Set(logo);
        let between = 0;
        const x1 = Math.floor(x0 + (A.LOGO_X + LOGO.w) * scale), y1 = Math.floor(y0 + (A.LOGO_Y + LOGO.h) * scale);
        for (let sy = Math.ceil(y0 + A.LOGO_Y * scale); sy < y1; ++sy) {
            for (let sx = Math.ceil(x0 + A.LOGO_X * scale); sx < x1; ++sx) between += own.has(shotGrey(shot, sx, sy)) ? 0 : 1;
        }
        assert.ok(between > 0, 'the scaled-down logo shows only the picture\'s own greys');
        assert.notEqual(r.rendering, 'pixelated');
    }
}

// The canvas k x its window in device pixels on a whole device pixel, all inside the viewport.
function checkPlacement(r, scale, viewport) {
    const ratio = r.ratio;
    const near = (a, b, d) => Math.abs(a - b) <= d;
    assert.ok(near(r.w * ratio, W * scale, Number.isInteger(scale) ? 0.05 : 1) &&
              near(r.h * ratio, H * scale, Number.isInteger(scale) ? 0.05 : 1),
        `canvas ${r.w * ratio} x ${r.h * ratio} device pixels, wanted ${W * scale} x ${H * scale}`);
    assert.ok(near(r.x * ratio, Math.round(r.x * ratio), 0.05) && near(r.y * ratio, Math.round(r.y * ratio), 0.05),
        `the canvas starts between device pixels (${r.x * ratio}, ${r.y * ratio})`);
    assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.w <= viewport.width + 0.01 && r.y + r.h <= viewport.height + 0.01,
        `the canvas (${r.x}, ${r.y}, ${r.w} x ${r.h}) is not inside the viewport`);
    assert.ok(r.sw <= viewport.width && r.sh <= viewport.height, `the page scrolls (${r.sw} x ${r.sh})`);
}

// The panel where the row puts it: beside or below, inside the viewport and off the canvas.
function checkPanel(r, panel, viewport) {
    assert.equal(r.panel, panel, 'where the panel goes');
    if (panel === 'over') return;
    const p = r.panelBox;
    assert.ok(p.left >= 0 && p.top >= 0 && p.right <= viewport.width + 0.01 && p.bottom <= viewport.height + 0.01,
        `the panel (${JSON.stringify(p)}) is not inside the viewport`);
    assert.ok(p.right <= r.x + 0.01 || p.left >= r.x + r.w - 0.01 || p.bottom <= r.y + 0.01 || p.top >= r.y + r.h - 0.01,
        `the panel (${JSON.stringify(p)}) covers the canvas`);
}

describe(`the page's fit, with mizlgroth_${profile}`, () => {
    const once = profile === 'hd' ? {} : { skip: 'checked with hd' };
    test('the page\'s own rule gives every row of the fit table', once, async () => {
        const page = await env.browser.open(env.site.url + '?profile=hd', { width: W, height: H });
        await page.waitFor('typeof fitFor === "function"', LOAD_TIMEOUT);
        const rows = [...cases.values()];
        const got = await page.evaluate(`${JSON.stringify(rows)}.map((c) =>
            fitFor({ width: c.width, height: c.height }, c.ratio, c.only || undefined))`);
        const wrong = rows.map((c, i) => [c, got[i]]).filter(([c, g]) => g.profile !== c.profile || Math.abs(g.scale - c.scale) > 1e-9)
            .map(([c, g]) => `${c.width} x ${c.height} @ ${c.ratio}${c.only ? ' ' + c.only : ''}: got ${g.profile} ${g.scale}, wanted ${c.profile} ${c.scale}`);
        assert.deepEqual(wrong, [], 'rows where the page\'s rule differs from the table');
        assert.ok(rows.length > 20, `only ${rows.length} rows read from ${args.cases}`);
        await page.close();
    });

    const mine = VIEWPORTS.map((v) => ({ ...v, c: cases.get(v.row) })).filter((v) => {
        assert.ok(v.c, `no row "${v.row}" in the fit table`);
        return v.c.profile === profile;
    });
    for (const { row, c, panel, screen, sharp = false } of mine) {
        test(`${c.width} x ${c.height} CSS pixels at ratio ${c.ratio}${c.only ? `, ${c.only} fixed` : ''}: ${c.profile} at ${c.scale} device pixels a game pixel`, async () => {
            const query = c.only ? `?profile=${c.only}` : '';
            const page = await env.browser.open(env.site.url + query, {
                scripts: [scripts.checks(fixture)], width: c.width, height: c.height, deviceScaleFactor: c.ratio, screen: screen || { width: c.width, height: c.height },
            });
            await page.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT);
            const r = await layout(page);
            assert.equal(r.profile, c.profile, row);
            assert.equal(r.scale, c.scale, row);
            checkPlacement(r, c.scale, c);
            checkPanel(r, panel, c);
            assert.equal(r.sharpLine, sharp, sharp ? 'no line about full screen' : 'a line about full screen');
            await page.waitFor(`mizlCheck.is('logo')`, LOAD_TIMEOUT);
            await checkLogoOnScreen(page, r, c.scale);
            assert.deepEqual(page.consoleErrors, [], 'errors on the page\'s console');
            await page.close();
        });
    }

    test('the canvas stays inside the document\'s box that the fit measured, where that is shorter than the viewport\'s 100vh', once, async () => {
        // As on a phone while its address bar is shown: the document's box is the viewport
        // less the bar, 100vh the viewport without it. Here the box is made 100 px shorter.
        const page = await env.browser.open(env.site.url + '?profile=hd', { width: 1920, height: 1080 });
        await page.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT);
        const seen = await page.evaluate(`(() => {
            const style = document.createElement('style');
            style.textContent = 'html { height: calc(100% - 100px) !important; }';
            document.head.appendChild(style);
            window.dispatchEvent(new Event('resize'));
            const box = (e) => (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(e.getBoundingClientRect());
            return { doc: box(document.documentElement), canvas: box(document.getElementById('screen')), scale: mizl.scale };
        })()`);
        assert.equal(seen.doc.bottom, 980);
        assert.equal(seen.scale, 1, 'hd at 1x fills the 980 px');
        const { canvas, doc } = seen;
        assert.ok(canvas.left >= doc.left && canvas.top >= doc.top && canvas.right <= doc.right && canvas.bottom <= doc.bottom,
            `the canvas ${JSON.stringify(canvas)} leaves the document's box ${JSON.stringify(doc)}`);
        assert.deepEqual(page.consoleErrors, [], 'errors on the page\'s console');
        await page.close();
    });

    test('a zoom or a screen of another ratio lays the page out again, each time', once, async () => {
        // The CSS viewport stays; only the device pixels behind it change.
        const steps = ['1280 720 1.5', '1280 720 3', '1280 720 1.25'].map((row) => cases.get(row));
        const page = await env.browser.open(env.site.url + '?profile=hd', { width: 1280, height: 720, deviceScaleFactor: steps[0].ratio });
        await page.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT);
        for (const step of steps) {
            await page.setDeviceMetrics(1280, 720, { deviceScaleFactor: step.ratio });
            await page.waitFor(`mizl.ratio === devicePixelRatio && mizl.scale === ${step.scale}`, LOAD_TIMEOUT)
                .catch(() => { throw new Error(`not laid out again for ratio ${step.ratio}`); });
            checkPlacement(await layout(page), step.scale, { width: 1280, height: 720 });
        }
        assert.deepEqual(page.consoleErrors, [], 'errors on the page\'s console');
        await page.close();
    });
});
