// Runs one session on DOSBox-X (the npm package emulators, WebAssembly,
// headless under Node): boots it with every file of a folder as drive C,
// lets the configuration's [autoexec] run, acts on the events of the job as
// their lines appear on standard output, and once the done line appears
// writes every file of drive C back into the folder and ends.
//
//   node run.js JOB.json
//
// JOB.json: {"drive": folder, "config": the dosbox.conf text,
//   "done": the line that says DOS is done (without its CR LF),
//   "events": [{"after": a line, "delay": ms, "screenshot": a PNG file,
//               "learn": text, "shows": [row, ...],
//               "chords": [[code, ...], ...]}, ...],
//   "timeout": seconds, "rows": the rows of the screen that are read}
// Events wait for their line in order, each after the one before it has
// been acted on: after its delay, the screen is saved as PNG (when a file is
// named), then each chord is typed, its codes pressed in order and let go
// in reverse (Ctrl+C is [341, 67]). An event with "learn" reads the glyph
// of each character of that text (each a different one) off the screen
// first, where the text stands from the top left on, once a screenshot
// shows them all; an event with "shows" waits, instead of a line, until
// the screen, read with those glyphs (its first "rows" rows, 25 unless the
// job says otherwise), shows these rows as its last ones that are not
// blank, and once its chords are typed the next such event waits until the
// screen has changed from that. Exit code 0 when the session ended with
// the done line, 1 otherwise, with one line on standard error. With
// DOSBOXX_TRACE set, every message of standard output, each step of the
// reading back, the pauses skipped and a crash's whole stack go to
// standard error too.
//
// One emulator per process: that is the set-up that runs stably. Files are
// read back only after DOS has said it is done; reading while it runs
// crashed the emulator now and then. pauses.js keeps the emulator from
// yielding to JavaScript where it could not go on afterwards.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { pauseOnlyWhereResumable } = require("./pauses");

const DIST = path.join(__dirname, "node_modules", "emulators", "dist") + path.sep;
const CONFIG_FILE = ".jsdos/dosbox.conf";
// A key stays down for this long before it is let go, so the emulated
// keyboard sees two events.
const KEY_HOLD_MS = 30;
// A console's escape sequence, which is no part of a line: the PC-98
// shell's CLS writes ESC [2J in front of the next line.
const ESCAPE_SEQUENCE = /\x1b\[[0-9;>?]*[A-Za-z]/g;
// How often the screen is read while an event waits for it.
const SCREEN_POLL_MS = 30;

function fail(message) {
    process.stderr.write(`dosboxx: ${message}\n`);
    process.exit(1);
}

// The emulator reads a file's contents from the start of its buffer: each
// must own its whole buffer, which a small Buffer from readFileSync (a view
// into a shared pool) does not.
function ownedBytes(buffer) {
    return new Uint8Array(buffer);
}

function driveFiles(folder, prefix = "") {
    const files = [];
    for (const name of fs.readdirSync(path.join(folder, prefix)).sort()) {
        const relative = path.posix.join(prefix, name);
        const full = path.join(folder, relative);
        if (fs.statSync(full).isDirectory())
            files.push(...driveFiles(folder, relative));
        else
            files.push({ path: relative, contents: ownedBytes(fs.readFileSync(full)) });
    }
    return files;
}

// The file names of the emulator's tree under a folder of it.
function treeFiles(node, prefix) {
    const names = [];
    for (const child of node.nodes || []) {
        const relative = prefix ? `${prefix}/${child.name}` : child.name;
        if (child.nodes)
            names.push(...treeFiles(child, relative));
        else
            names.push(relative);
    }
    return names;
}

// A PNG of RGBA pixels, stored as RGB rows without filters.
function png(width, height, rgba) {
    const crcTable = new Int32Array(256).map((_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c;
    });
    const crc = (bytes) => {
        let c = -1;
        for (const b of bytes)
            c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
        return (c ^ -1) >>> 0;
    };
    const chunk = (type, data) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(data.length, 0);
        head.write(type, 4, "ascii");
        const tail = Buffer.alloc(4);
        tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
        return Buffer.concat([head, data, tail]);
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(width, 0);
    ihdr.writeUInt32BE(height, 4);
    ihdr.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB, deflate, no filter, no interlace
    const rows = Buffer.alloc(height * (1 + 3 * width));
    for (let y = 0; y < height; ++y) {
        const row = y * (1 + 3 * width);
        for (let x = 0; x < width; ++x) {
            const from = 4 * (y * width + x);
            rows[row + 1 + 3 * x] = rgba[from];
            rows[row + 2 + 3 * x] = rgba[from + 1];
            rows[row + 3 + 3 * x] = rgba[from + 2];
        }
    }
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", ihdr),
        chunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
        chunk("IEND", Buffer.alloc(0)),
    ]);
}

// The text screen of a screenshot: 80x25 cells, each a bitmap of lit
// pixels, known by the glyphs learnt. The cursor's lines at the bottom of a
// cell are left out where the cell is no glyph with them; a block cursor
// (the PC-98's) shows its cell inverted.
const COLUMNS = 80;
const ROWS = 25;
function cellBits(shot, row, column) {
    const width = shot.width / COLUMNS;
    const height = shot.height / ROWS;
    let bits = "";
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            const at = 4 * ((row * height + y) * shot.width + column * width + x);
            bits += shot.data[at] + shot.data[at + 1] + shot.data[at + 2] > 300 ? "1" : "0";
        }
    return bits;
}
function learnGlyphs(shot, text) {
    const glyphs = new Map();
    for (let i = 0; i < text.length; ++i)
        glyphs.set(cellBits(shot, Math.floor(i / COLUMNS), i % COLUMNS), text[i]);
    return glyphs;
}
function screenRows(shot, glyphs, read) {
    const cursor = (shot.width / COLUMNS) * 2;  // its two lines of pixels
    const rows = [];
    for (let row = 0; row < read; ++row) {
        let line = "";
        for (let column = 0; column < COLUMNS; ++column) {
            const bits = cellBits(shot, row, column);
            const glyph = glyphs.get(bits) ??
                glyphs.get(bits.slice(0, -cursor) + "0".repeat(cursor)) ??
                glyphs.get(bits.replace(/[01]/g, (b) => (b === "1" ? "0" : "1")));
            line += glyph ?? "\ufffd";
        }
        rows.push(line.replace(/ +$/, ""));
    }
    while (rows.length && rows[rows.length - 1] === "")
        rows.pop();
    return rows;
}
function showsLast(rows, wanted) {
    const tail = rows.slice(-wanted.length);
    return tail.length === wanted.length && tail.every((row, i) => row === wanted[i]);
}

// The emulator's screenshot builds an ImageData, which Node lacks.
class ImageData {
    constructor(data, width, height) {
        this.data = data;
        this.width = width;
        this.height = height;
    }
}

async function main() {
    if (process.argv.length !== 3)
        fail("usage: node run.js JOB.json");
    const job = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
    globalThis.ImageData = globalThis.ImageData || ImageData;
    const skipped = pauseOnlyWhereResumable(DIST);
    require(DIST + "emulators.js");
    const emulators = globalThis.emulators;
    emulators.pathPrefix = DIST;

    const timer = setTimeout(() => fail(`no done line within ${job.timeout} s`), job.timeout * 1000);
    const files = driveFiles(job.drive);
    files.push({ path: CONFIG_FILE, contents: new TextEncoder().encode(job.config) });
    const ci = await emulators.dosboxXNode(files);

    const trace = (what) => process.env.DOSBOXX_TRACE && fs.writeSync(2, `-- ${what}\n`);
    const pending = (job.events || []).slice();
    let typing = Promise.resolve();
    let finished = false;
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    let glyphs = null;
    const act = async (entry) => {
        await sleep(entry.delay || 0);
        // The screenshot is the frame drawn last, which may not show yet
        // what DOS wrote: a frame with two characters alike is too early.
        while (entry.learn) {
            glyphs = learnGlyphs(await ci.screenshot(), entry.learn);
            if (glyphs.size === entry.learn.length)
                break;
            await sleep(SCREEN_POLL_MS);
        }
        if (entry.screenshot) {
            const shot = await ci.screenshot();
            fs.writeFileSync(entry.screenshot, png(shot.width, shot.height, shot.data));
        }
        for (const chord of entry.chords || []) {
            for (const code of chord)
                ci.sendKeyEvent(code, true);
            await sleep(KEY_HOLD_MS);
            for (const code of chord.slice().reverse())
                ci.sendKeyEvent(code, false);
            await sleep(KEY_HOLD_MS);
        }
    };
    const finish = async () => {
        await typing;
        trace("done seen");
        const drive = job.drive;
        const tree = await ci.fsTree();
        for (const name of treeFiles(tree, "")) {
            if (name.startsWith(".jsdos/"))
                continue;
            const target = path.join(drive, ...name.split("/"));
            fs.mkdirSync(path.dirname(target), { recursive: true });
            fs.writeFileSync(target, await ci.fsReadFile(name));
        }
        trace(`files read; ${skipped.count} pauses skipped`);
        clearTimeout(timer);
        await ci.exit();
        trace("exited");
        process.exit(0);
    };

    // The events that wait for the screen: polled while one of them is the
    // next, and not before the screen has moved on from the one before.
    let shown = null;  // the rows the last of them waited for
    const poll = async () => {
        while (!finished) {
            await sleep(SCREEN_POLL_MS);
            await typing;
            if (!pending.length || !pending[0].shows || !glyphs)
                continue;
            const rows = screenRows(await ci.screenshot(), glyphs, job.rows || ROWS);
            if (shown && showsLast(rows, shown))
                continue;
            shown = null;
            if (!showsLast(rows, pending[0].shows))
                continue;
            const entry = pending.shift();
            trace(`screen shows ${JSON.stringify(entry.shows)}`);
            shown = entry.shows;
            typing = typing.then(() => act(entry));
        }
    };
    poll().catch((e) => fail(`reading the screen: ${e}`));

    // DOS programs' writes to standard output arrive here too, redirected
    // or not, each as a message of its own and cut at a NUL byte: only a
    // whole line within one message counts.
    ci.events().onStdout((message) => {
        trace(JSON.stringify(message));
        const lines = message.replace(ESCAPE_SEQUENCE, "").split("\r\n");
        lines.pop();  // what follows the last line end
        for (const line of lines) {
            if (finished)
                return;
            if (pending.length && line === pending[0].after) {
                const entry = pending.shift();
                typing = typing.then(() => act(entry))
                    .catch((e) => fail(`after the line ${JSON.stringify(entry.after)}: ${e}`));
            } else if (line === job.done) {
                if (pending.length)
                    fail(pending[0].shows ? `done before the screen showed ${JSON.stringify(pending[0].shows)}`
                         : `done before the line ${JSON.stringify(pending[0].after)}`);
                finished = true;
                finish().catch((e) => fail(`reading the drive back: ${e}`));
            }
        }
    });
}

// A crash of the emulator surfaces as an exception of one of its own
// callbacks.
process.on("uncaughtException",
           (e) => fail(`the emulator failed: ${process.env.DOSBOXX_TRACE ? e.stack : e}`));
main().catch((e) => fail(String(e && e.stack || e)));
