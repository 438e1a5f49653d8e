// The page's side of the web's frame clock (web_platform/clock.js) in Node, on a fake clock:
// the program's time, which stands still while the page is hidden; the sleep of SDL_Delay,
// which wakes in the millisecond its wait ends, on a timer or an animation frame; the yield
// after each frame.
//
//   node tests/web/clock_test.mjs --source web_platform/clock.js
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

import { parseArgs } from './lib.mjs';

const source = readFileSync(parseArgs(process.argv.slice(2)).source, 'utf8');

// A page's timers on a fake clock, run one task at a time in the order they come due (a tie in
// the order they were set). Options: late(ms) how late a timer set now fires (0.3 ms by
// default, as a browser's do; given the timer's ms and the time it is set), frameEvery the display's frame time (null: no animation frames
// at all, as for a frame scrolled out of view). `used` counts the wake-ups asked for.
function fakePage({ late = () => 0.3, frameEvery = 1000 / 60 } = {}) {
    let now = 0, next = 1;
    const tasks = [];
    const used = { timer: 0, frame: 0, message: 0 };
    const add = (kind, at, callback) => {
        const id = next++;
        tasks.push({ id, kind, at, callback });
        return id;
    };
    const drop = (id) => {
        const i = tasks.findIndex((t) => t.id === id);
        if (i >= 0) tasks.splice(i, 1);
    };
    const timers = {
        now: () => now,
        setTimeout(callback, ms) {
            used.timer += 1;
            return add('timer', now + Math.max(1, ms) + late(ms, now), callback);
        },
        clearTimeout: drop,
        requestAnimationFrame(callback) {
            used.frame += 1;
            if (frameEvery === null) return add('never', Infinity, callback);
            return add('frame', (Math.floor(now / frameEvery) + 1) * frameEvery, (/* time */) => callback(now));
        },
        cancelAnimationFrame: drop,
        post(callback) {
            used.message += 1;
            // A message event comes back at once: a few microseconds on.
            return add('message', now + 0.005, callback);
        },
    };
    const document = new EventTarget();
    document.hidden = false;
    const context = {};
    vm.runInNewContext(`${source}\nthis.api = { mizlOpenClock, mizlHoldClock, mizlSleep, mizlYield };`, context);
    const api = context.api;
    const clock = api.mizlOpenClock(timers, document);
    const page = {
        clock, used, api,
        get now() { return now; },
        // Runs the tasks due until `done()` or until `until` on the page's clock; false when
        // nothing is left to run before then.
        runUntil(done, until = Infinity) {
            while (!done()) {
                tasks.sort((a, b) => a.at - b.at || a.id - b.id);
                const task = tasks[0];
                if (!task || task.at === Infinity || task.at > until) {
                    if (until !== Infinity) now = Math.max(now, until);
                    return false;
                }
                tasks.shift();
                now = Math.max(now, task.at);
                task.callback();
            }
            return true;
        },
        // Hides or shows the page at `at` on the page's clock.
        visibility(at, hidden) {
            add('visibility', at, () => {
                document.hidden = hidden;
                document.dispatchEvent(new Event('visibilitychange'));
            });
        },
        // SDL_Delay(ms) from now: when it woke, on the page's clock and on the program's.
        sleep(ms) {
            let woke = null;
            const asked = clock.now();
            api.mizlSleep(clock, ms, () => { woke = { at: now, ticks: clock.now() }; });
            assert.ok(page.runUntil(() => woke !== null), `a sleep of ${ms} ms from ${asked} never woke`);
            return { ...woke, due: Math.floor(asked) + ms };
        },
        // Moves the page's clock on by `ms` with nothing else happening (the game's own work).
        work(ms) {
            page.runUntil(() => false, now + ms);
        },
        count: () => ({ ...used }),
    };
    return page;
}

// The wake-ups a run of sleeps asked for.
function since(page, before) {
    const now = page.count();
    return { timer: now.timer - before.timer, frame: now.frame - before.frame, message: now.message - before.message };
}

// A sleep woke within the millisecond its wait ends: SDL_GetTicks reads `due` then, not before
// and not after.
function inItsMillisecond(woke, what) {
    assert.ok(woke.ticks >= woke.due && woke.ticks < woke.due + 1,
        `${what}: woke at ${woke.ticks.toFixed(3)} for ${woke.due}`);
}

describe('the program\'s time', () => {
    test('starts at 0, goes on with the page\'s clock and stands still while the page is hidden', () => {
        const page = fakePage();
        page.work(100);
        assert.equal(page.clock.now(), 100);
        page.visibility(150, true);
        page.visibility(2150, false);
        page.work(100);
        assert.equal(page.clock.now(), 150, 'hidden from 150');
        assert.ok(page.clock.held());
        page.work(1900);
        assert.equal(page.clock.now(), 150, 'still hidden');
        page.work(100);
        assert.equal(page.clock.now(), 200, 'shown again at 2150, 50 ms ago');
        assert.ok(!page.clock.held());
    });
});

describe('the sleep', () => {
    test('wakes in the millisecond its wait ends, on one timer, or a message where less is left than timers are late', () => {
        // [the program's time when it sleeps, ms, the wake-ups it takes]: the waits the
        // presenter asks for, from whole milliseconds and from within one.
        const cases = [
            [10, 16, 'timer'], [10.5, 16, 'timer'], [33.25, 7, 'timer'], [20.6, 1, 'timer'],
            [10.9, 1, 'message'], [40.75, 0, 'none'],
        ];
        for (const [from, ms, wanted] of cases) {
            const page = fakePage();
            page.work(from);
            const before = page.count();
            const woke = page.sleep(ms);
            inItsMillisecond(woke, `${ms} ms from ${from}`);
            const used = since(page, before);
            const kinds = Object.keys(used).filter((k) => used[k] > 0);
            assert.deepEqual(kinds, wanted === 'none' ? [] : [wanted], `${ms} ms from ${from}`);
            if (wanted === 'timer') assert.equal(used.timer, 1, `${ms} ms from ${from}: timers`);
        }
    });

    // The presenter's cycle: a frame's work, then the rest of 16 ms asleep.
    function presenter(page, frames, work = 3) {
        const wokes = [];
        for (let n = 0; n < frames; ++n) {
            page.work(work);
            wokes.push(page.sleep(16 - work));
        }
        return wokes;
    }

    test('timers that fire milliseconds late: the sleep learns it and wakes within two milliseconds of its time, bar a retry now and then', () => {
        for (const late of [2, 3.5]) {
            const page = fakePage({ late: () => late });
            const wokes = presenter(page, 600).slice(60);
            const what = (w) => `timers ${late} ms late: woke at ${w.ticks.toFixed(2)} for ${w.due}`;
            for (const w of wokes) assert.ok(w.ticks >= w.due && w.ticks < w.due + late + 1, what(w));
            const stretched = wokes.filter((w) => w.ticks >= w.due + 2.5);
            assert.ok(stretched.length <= wokes.length / 20, `${stretched.length} of ${wokes.length} sleeps stretched: ${stretched.slice(0, 3).map(what)}`);
        }
    });

    test('with late timers and no animation frames (a frame out of view), every sleep still wakes soon after its time', () => {
        for (const late of [3, 8]) {
            const page = fakePage({ late: () => late, frameEvery: null });
            const wokes = presenter(page, 100);
            wokes.forEach((w, n) => assert.ok(w.ticks >= w.due && w.ticks <= w.due + late + 3,
                `timers ${late} ms late, frame ${n}: woke at ${w.ticks.toFixed(2)} for ${w.due}`));
        }
    });

    test('a sleep that spans a hidden stretch wakes when its time is up on the program\'s clock, and nothing spins after the return', () => {
        // The page is hidden 5 ms into a sleep and shown again 5 s on; the sleep's timer fires
        // while the page is hidden, a second late, as a hidden page's timers do.
        const page = fakePage({ late: (ms, at) => (at < 100 ? 1000 : 0.3) });
        page.work(3);
        page.visibility(8, true);
        page.visibility(5008, false);
        const woke = page.sleep(13);
        inItsMillisecond(woke, 'the sleep over the hidden stretch');
        assert.ok(woke.at >= 5016 && woke.at < 5017, `woke at ${woke.at} on the page's clock`);
        // Back: the frames that follow wake in their millisecond on one timer each, none on
        // message events (the short busy wait of a sleep woken early).
        const before = page.count();
        const wokes = presenter(page, 60);
        wokes.forEach((w, n) => inItsMillisecond(w, `frame ${n} after the return`));
        assert.deepEqual(since(page, before), { timer: 60, frame: 0, message: 0 }, 'wake-ups of the 60 frames after the return');
    });
});

describe('the yield', () => {
    test('comes back on the next message event; while the page is hidden, once it is shown', () => {
        const page = fakePage();
        let back = 0;
        page.api.mizlYield(page.clock, () => { back += 1; });
        assert.equal(back, 0, 'back before the browser had its turn');
        page.runUntil(() => back > 0);
        assert.deepEqual([back, page.now < 0.01, page.count().message], [1, true, 1]);

        page.visibility(10, true);
        page.visibility(3000, false);
        page.work(20);
        page.api.mizlYield(page.clock, () => { back += 1; });
        page.runUntil(() => back > 1);
        assert.equal(page.now, 3000, 'back while the page was hidden');
        assert.equal(back, 2);
    });
});
