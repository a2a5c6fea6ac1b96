// korvex-cli capture against the firmware in the emulated RP2040, over a pseudo-terminal and a
// line paced at 38400 bit/s (3840 bytes a second, ten bits a byte): run as
//   node capture_e2e_test.mjs KORVEX-CLI PTY-RELAY FIRMWARE.uf2 BOOT-ROM-STUB.bin [SAMPLES]
// The saved capture file must hold exactly the signal driven on the pins at 2 MHz, from the
// sample that met the trigger pattern on. Prints the exchange's times, then "N passed, M failed".
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { EmulatedPico, LINE_BYTES_PER_SECOND } from './emulated_pico.mjs';
import { crc8, randomLevels, matchSignal } from './client_view.mjs';

const [cliPath, relayPath, uf2Path, bootRomPath, samplesArgument] = process.argv.slice(2);
const SAMPLES = Number(samplesArgument ?? 32768);
const LEVELS = 'HLHHLLHL';  // channels 1..8: the stored pattern 0xB2
const PATTERN = 0xb2;
// Emulated time per turn of the bridge: small enough that the identification is answered well
// within the client's 50 ms, large enough to keep the emulator's overhead low.
const SLICE_NANOS = 500_000;

const pico = new EmulatedPico({ uf2Path, bootRomPath });
pico.run(2e6);
const levels = randomLevels(2024);
pico.drive(levels, 500);  // 2 MHz

const relay = spawn(relayPath, [], { stdio: ['pipe', 'pipe', 'pipe'] });
const devicePath = await new Promise((resolve, reject) => {
  let text = '';
  relay.stderr.on('data', (chunk) => {
    text += chunk;
    if (text.includes('\n')) resolve(text.split('\n')[0]);
  });
  relay.on('exit', () => reject(new Error('the pseudo-terminal relay ended')));
});

// Client to device: at once (the client sends a handful of bytes at a time). Device to client:
// paced at the line's rate in real time, as a USB-to-serial adapter would deliver them.
let identifyAt = null;
let identifiedAt = null;
let sentSinceIdentify = 0;
relay.stdout.on('data', (chunk) => {
  if (chunk.includes(0x49)) { identifyAt = performance.now(); sentSinceIdentify = 0; identifiedAt = null; }
  pico.send([...chunk]);
});
const line = [];
let credit = 0;
let lastPace = performance.now();
let running = true;
function turn() {
  if (!running) return;
  pico.run(SLICE_NANOS);
  line.push(...pico.takeSent());
  const now = performance.now();
  credit += ((now - lastPace) / 1000) * LINE_BYTES_PER_SECOND;
  lastPace = now;
  const count = Math.min(Math.floor(credit), line.length);
  if (count > 0) {
    relay.stdin.write(Buffer.from(line.splice(0, count)));
    credit -= count;
    if (identifyAt !== null && identifiedAt === null && (sentSinceIdentify += count) >= 15) identifiedAt = now;
  }
  if (line.length === 0) credit = Math.min(credit, 1);  // an idle line saves nothing up
  setImmediate(turn);
}
setImmediate(turn);

const folder = mkdtempSync(join(tmpdir(), 'korvex-pico-'));
const output = join(folder, 'capture.kvx');
const started = performance.now();
const cli = spawn(cliPath, ['capture', '--port', devicePath, '--frequency', '2MHz', '--samples', String(SAMPLES),
  '--trigger', 'cmp', '--levels', LEVELS, '--timeout', '120', '-q', '-o', output], { stdio: ['ignore', 'inherit', 'pipe'] });
let cliErrors = '';
cli.stderr.on('data', (chunk) => { cliErrors += chunk; });
const status = await new Promise((resolve) => cli.on('exit', (code) => resolve(code)));
const exchangeSeconds = (performance.now() - started) / 1000;
running = false;
relay.stdin.end();

let passed = 0;
let failed = 0;
function check(condition, message) {
  if (condition) { passed++; return; }
  failed++;
  console.log(`FAILED: ${message}`);
}
check(status === 0, `korvex-cli capture exited with ${status}: ${cliErrors.trim()}`);
if (status === 0) {
  const file = readFileSync(output);
  const samples = [...file.subarray(13, file.length - 1)];
  check(crc8(file) === 0, 'the capture file\'s check byte');
  check(file.length === 14 + SAMPLES && ((file[0] << 8) | file[1]) === SAMPLES, `${file.length - 14} samples`);
  check(file[2] === 0, `frequency index ${file[2]} (2 MHz is 0)`);
  check(file[3] === 0, `trigger mode ${file[3]} (Auto CMP is 0)`);
  check(samples[0] === PATTERN, `first sample ${samples[0].toString(16)}, the pattern is ${PATTERN.toString(16)}`);
  check(matchSignal(pico, levels, samples) !== null, 'the samples are not the signal driven at 2 MHz');
}
rmSync(folder, { recursive: true, force: true });
const lineSeconds = SAMPLES / LINE_BYTES_PER_SECOND;
console.log(`identify to answer (wall clock, paced line): ${identifyAt && identifiedAt ? (identifiedAt - identifyAt).toFixed(1) : '-'} ms`);
console.log(`exchange of ${SAMPLES} samples: ${exchangeSeconds.toFixed(2)} s (the line's own limit: ${lineSeconds.toFixed(2)} s)`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
