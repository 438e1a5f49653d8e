// The page's side of the web's window (web_platform/screen.js) in Node, with a fake canvas: the
// frame put on the canvas is the program's memory as it is when the frame is shown, read in
// place, not a copy made earlier.
//
//   node tests/web/screen_test.mjs --source web_platform/screen.js
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

import { parseArgs } from './lib.mjs';

const source = readFileSync(parseArgs(process.argv.slice(2)).source, 'utf8');
const context = {};
vm.runInNewContext(`${source}\nthis.api = { mizlScreenFor, mizlPutScreen };`, context);
const { mizlScreenFor, mizlPutScreen } = context.api;

// The browser's ImageData as far as the canvas uses it, and a canvas whose 2D context keeps a
// copy of every picture put on it.
class FakeImageData {
    constructor(data, width, height) {
        assert.equal(Object.prototype.toString.call(data), '[object Uint8ClampedArray]', 'ImageData wants a Uint8ClampedArray');
        assert.equal(data.length, width * height * 4);
        Object.assign(this, { data, width, height });
    }
}

function fakeCanvas() {
    const shown = [];
    let contexts = 0;
    return {
        shown,
        contexts: () => contexts,
        getContext(kind) {
            assert.equal(kind, '2d');
            contexts += 1;
            return { putImageData: (image, x, y) => shown.push({ x, y, width: image.width, pixels: [...image.data] }) };
        },
    };
}

// The program's memory, with a 2 x 1 window at byte 8.
function memoryWith(pixels) {
    const memory = new ArrayBuffer(32);
    new Uint8Array(memory).set(pixels, 8);
    return memory;
}

describe('the window onto the canvas', () => {
    test('each frame shows the memory as it is then, at the canvas\'s corner, through one ImageData', () => {
        const canvas = fakeCanvas();
        const memory = memoryWith([1, 2, 3, 255, 4, 5, 6, 255]);
        let screen = mizlScreenFor(null, canvas, memory, 8, 2, 1, FakeImageData);
        mizlPutScreen(screen);
        new Uint8Array(memory).set([9, 9, 9, 255], 12);  // the next frame drawn
        const again = mizlScreenFor(screen, canvas, memory, 8, 2, 1, FakeImageData);
        assert.equal(again, screen, 'a new ImageData for the same pixels');
        mizlPutScreen(again);
        assert.deepEqual(canvas.shown, [
            { x: 0, y: 0, width: 2, pixels: [1, 2, 3, 255, 4, 5, 6, 255] },
            { x: 0, y: 0, width: 2, pixels: [1, 2, 3, 255, 9, 9, 9, 255] },
        ]);
        assert.equal(canvas.contexts(), 1);
    });

    test('pixels that moved, or memory that was replaced, are read where they are now', () => {
        const canvas = fakeCanvas();
        const memory = memoryWith([1, 1, 1, 255, 2, 2, 2, 255]);
        const screen = mizlScreenFor(null, canvas, memory, 8, 2, 1, FakeImageData);
        const moves = [
            ['the surface at another address', memory, 12, [2, 2, 2, 255, 0, 0, 0, 0]],
            ['the memory replaced', memoryWith([7, 7, 7, 255, 8, 8, 8, 255]), 8, [7, 7, 7, 255, 8, 8, 8, 255]],
        ];
        for (const [what, mem, at, pixels] of moves) {
            const moved = mizlScreenFor(screen, canvas, mem, at, 2, 1, FakeImageData);
            mizlPutScreen(moved);
            assert.deepEqual(canvas.shown.at(-1).pixels, pixels, what);
        }
    });
});
