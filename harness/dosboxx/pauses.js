// Keeps DOSBox-X's WebAssembly build from pausing where it cannot go on.
//
// The build yields to JavaScript now and then (the import syncSleep of its
// glue) by unwinding its whole stack with Asyncify and winding it back
// afterwards. Only the functions that Asyncify instrumented can be wound
// back, and DOSBox-X also yields while a routine outside them is on the
// stack, one that runs the emulated processor itself: INT18_PC98_Handler
// and INT16_Handler_Wrap in the PC-98 mode, the mouse driver's reset, the
// console's cursor update and the dating of a closed file. The emulator
// then dies with "RuntimeError: unreachable". Here such a yield is skipped:
// the emulation goes on at once, as it does after every yield that the glue
// itself skips for coming less than 24 ms after the last.
//
// Which functions those are is read off the module itself: an instrumented
// function tests Asyncify's state global for 2 (winding back) as it starts.
// (The package's JSPI build, which switches stacks instead, needs
// WebAssembly.Suspending, which Node 20 lacks.)
"use strict";

const fs = require("fs");

// An unsigned LEB128 number at bytes[at]: [its value, the offset behind it].
function leb(bytes, at) {
    let value = 0;
    let scale = 1;
    let byte;
    do {
        byte = bytes[at++];
        value += (byte & 0x7f) * scale;
        scale *= 128;
    } while (byte & 0x80);
    return [value, at];
}

// A name of the module's import or export section at bytes[at]:
// [the name, the offset behind it].
function name(bytes, at) {
    const [length, from] = leb(bytes, at);
    return [bytes.toString("utf8", from, from + length), from + length];
}

// The module's imported functions (which come first among the function
// indices), its exported functions by name, and the [start, end) of each
// function body, in index order.
function functions(bytes) {
    const found = { imports: 0, exports: new Map(), bodies: [] };
    let at = 8;  // behind the magic number and the version
    while (at < bytes.length) {
        const id = bytes[at];
        const [size, start] = leb(bytes, at + 1);
        at = start + size;
        if (id !== 2 && id !== 7 && id !== 10)
            continue;
        let p = start;
        let count;
        [count, p] = leb(bytes, p);
        for (let i = 0; i < count; ++i) {
            if (id === 2) {  // imports: module, field, kind, description
                [, p] = name(bytes, p);
                [, p] = name(bytes, p);
                const kind = bytes[p++];
                if (kind === 0) {  // a function: its type
                    [, p] = leb(bytes, p);
                    ++found.imports;
                } else if (kind === 1 || kind === 2) {  // a table, a memory: limits
                    if (kind === 1)
                        ++p;  // the element type
                    let flags;
                    [flags, p] = leb(bytes, p);
                    [, p] = leb(bytes, p);
                    if (flags & 1)
                        [, p] = leb(bytes, p);
                } else {  // a global: type and mutability
                    p += 2;
                }
            } else if (id === 7) {  // exports: name, kind, index
                let field;
                [field, p] = name(bytes, p);
                const kind = bytes[p++];
                let index;
                [index, p] = leb(bytes, p);
                if (kind === 0)
                    found.exports.set(field, index);
            } else {  // code: each body after its size
                let length;
                [length, p] = leb(bytes, p);
                found.bodies.push([p, p + length]);
                p += length;
            }
        }
    }
    return found;
}

// The [start, end) of every function body that Asyncify left as it was,
// in the order of the module. The glue names the export that starts an
// unwinding; that function sets the state global to 1 first thing.
function uninstrumentedBodies(bytes, glue) {
    const fail = (what) => {
        throw new Error(`the emulator's ${what} is not as this runner knows it`);
    };
    const exported = /_asyncify_start_unwind=wasmExports\["(\w+)"\]/.exec(glue);
    if (!exported)
        fail("glue (no asyncify_start_unwind)");
    const found = functions(bytes);
    const index = found.exports.get(exported[1]);
    if (index === undefined || index < found.imports)
        fail("module (no asyncify_start_unwind)");
    const [start] = found.bodies[index - found.imports];
    // No locals; i32.const 1; global.set the state.
    if (bytes[start] !== 0 || bytes[start + 1] !== 0x41 || bytes[start + 2] !== 1 ||
        bytes[start + 3] !== 0x24)
        fail("asyncify_start_unwind");
    const [state] = leb(bytes, start + 4);
    const stateBytes = [];
    for (let n = state; ; n = Math.floor(n / 128)) {
        stateBytes.push(n >= 128 ? (n & 0x7f) | 0x80 : n);
        if (n < 128)
            break;
    }
    // global.get the state; i32.const 2; i32.eq
    const windsBack = Buffer.from([0x23, ...stateBytes, 0x41, 2, 0x46]);
    const others = found.bodies.filter(([from, to]) => bytes.subarray(from, to).indexOf(windsBack) < 0);
    if (others.length === found.bodies.length)
        fail("module (no function instrumented)");
    return others;
}

// The byte offsets of the module's functions on the stack of the caller,
// innermost first (V8 gives a WebAssembly frame's offset in the module as
// its column, counted from 1).
const STACK_FRAMES = 500;
function wasmOffsets() {
    const limit = Error.stackTraceLimit;
    const prepare = Error.prepareStackTrace;
    Error.stackTraceLimit = STACK_FRAMES;
    Error.prepareStackTrace = (_, sites) => sites;
    const holder = {};
    Error.captureStackTrace(holder, wasmOffsets);
    const sites = holder.stack;
    Error.stackTraceLimit = limit;
    Error.prepareStackTrace = prepare;
    return sites.filter((s) => (s.getFileName() || "").startsWith("wasm://"))
        .map((s) => s.getColumnNumber() - 1);
}

// Whether an offset lies in one of the sorted [start, end) ranges.
function within(ranges, offset) {
    let low = 0;
    let high = ranges.length;
    while (low < high) {
        const middle = (low + high) >> 1;
        if (ranges[middle][1] <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low < ranges.length && ranges[low][0] <= offset;
}

// The glue skips a yield that comes less than this many milliseconds after
// it last woke up, unless the yield cannot be skipped.
function yieldGap(glue) {
    const found = /!nonSkippable&&now-Module\.last_wakeup<(\d+)\)/.exec(glue);
    if (!found)
        throw new Error("the emulator's glue does not skip early yields as this runner knows it");
    return Number(found[1]);
}

// Makes the emulator's glue in the folder dist, once required, instantiate
// its module with a syncSleep that yields only where the stack can be
// wound back. Returns a count of the yields skipped so far.
function pauseOnlyWhereResumable(dist) {
    const gluePath = require.resolve(dist + "wdosbox-x.js");
    const glue = fs.readFileSync(gluePath, "utf8");
    const bytes = fs.readFileSync(dist + "wdosbox-x.wasm");
    const unresumable = uninstrumentedBodies(bytes, glue);
    const gap = yieldGap(glue);
    const skipped = { count: 0 };
    const factory = require(gluePath);
    require.cache[gluePath].exports = (module) => {
        module.instantiateWasm = (imports, receive) => {
            const names = Object.keys(imports.a).filter((k) => imports.a[k].name === "syncSleep");
            if (names.length !== 1)
                throw new Error("the emulator's glue has no one import syncSleep");
            const sleep = imports.a[names[0]];
            let skippedAt = -Infinity;
            let yielded = false;
            imports.a[names[0]] = (ms, nonSkippable) => {
                // Winding the stack back after a yield calls syncSleep again,
                // first thing: that call goes to the glue, which ends the
                // winding back.
                if (yielded) {
                    yielded = false;
                    return sleep(ms, nonSkippable);
                }
                // An early yield is skipped here as the glue would skip it,
                // and one that comes early after a yield skipped here too:
                // the glue, deciding a moment later on its own clock, could
                // make one the stack was not looked at for. The stack is
                // looked at (about 0.1 ms) only for the others; the glue
                // makes each of them.
                const now = Date.now();
                if (!nonSkippable && now - Math.max(module.last_wakeup, skippedAt) < gap)
                    return undefined;
                if (wasmOffsets().some((offset) => within(unresumable, offset))) {
                    ++skipped.count;
                    skippedAt = now;
                    return undefined;
                }
                yielded = true;
                return sleep(ms, nonSkippable);
            };
            WebAssembly.instantiate(bytes, imports)
                .then((made) => receive(made.instance, made.module))
                .catch((e) => process.nextTick(() => { throw e; }));
            return {};
        };
        return factory(module);
    };
    return skipped;
}

module.exports = { pauseOnlyWhereResumable };
