// korvex-cli capture against the firmware in the emulated RP2040 over a pseudo-terminal, bridged
// to the UART on a line paced at 38400 bit/s (3840 bytes a second, ten bits a byte) or to the
// USB serial port on an emulated host: run as
//   node capture_e2e_test.mjs KORVEX-CLI PTY-RELAY FIRMWARE.uf2 BOOT-ROM-STUB.bin uart|usb [SAMPLES]
// The saved capture file must hold exactly the signal driven on the pins at 2 MHz, from the
// sample that met the trigger pattern on. Prints the exchange's times, then "N passed, M failed".
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { EmulatedPico, LINE_BYTES_PER_SECOND } from './emulated_pico.mjs';
import { UsbHost } from './usb_host.mjs';
import { crc8, randomLevels, matchSignal } from './client_view.mjs';

const [cliPath, relayPath, uf2Path, bootRomPath, link, samplesArgument] = process.argv.slice(2);
if (link !== 'uart' && link !== 'usb') throw new Error(`the link is uart or usb, not ${link}`);
const SAMPLES = Number(samplesArgument ?? 32768);
const LEVELS = 'HLHHLLHL';  // channels 1..8: the stored pattern 0xB2
const PATTERN = 0xb2;
// Emulated time per turn of the bridge: small enough that the identification is answered well
// within the client's 50 ms, large enough to keep the emulator's overhead low.
const SLICE_NANOS = 250_000;

const pico = new EmulatedPico({ uf2Path, bootRomPath });
const host = link === 'usb' ? new UsbHost(pico) : null;
pico.run(2e6);
host?.enumerate();
const levels = randomLevels(2024);
pico.drive(levels, 500);  // 2 MHz
// The client gives the identification 50 ms of its own time: the emulator is warmed up first,
// identification included, so that its compiler's first passes over the code do not eat into
// that.
for (let round = 0; round < 3; round++) {
  if (host) host.write([0x49]);
  else pico.send([0x49]);
  pico.run(10e6);
  if (host) host.take();
  else pico.takeSent();
}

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
// over USB as the emulated host reads them; over the UART paced at the line's rate in real
// time, as a USB-to-serial adapter would deliver them.
let identifyAt = null;
let identifiedAt = null;
let sentSinceIdentify = 0;
const line = [];
let credit = 0;
let lastPace = performance.now();
let running = true;
function toClient() {
  if (host) return host.take();
  line.push(...pico.takeSent());
  const now = performance.now();
  credit += ((now - lastPace) / 1000) * LINE_BYTES_PER_SECOND;
  lastPace = now;
  const count = Math.min(Math.floor(credit), line.length);
  credit -= count;
  if (line.length === count) credit = Math.min(credit, 1);  // an idle line saves nothing up
  return line.splice(0, count);
}
function step() {
  pico.run(SLICE_NANOS);
  const bytes = toClient();
  if (bytes.length === 0) return;
  relay.stdin.write(Buffer.from(bytes));
  if (identifyAt !== null && identifiedAt === null && (sentSinceIdentify += bytes.length) >= 15) identifiedAt = performance.now();
}
function loop() {
  if (!running) return;
  step();
  setImmediate(loop);
}
relay.stdout.on('data', (chunk) => {
  if (chunk.includes(0x49)) { identifyAt = performance.now(); sentSinceIdentify = 0; identifiedAt = null; }
  if (host) host.write([...chunk]);
  else pico.send([...chunk]);
  step();  // at once: the client's clock does not wait for the next turn of the loop
});
setImmediate(loop);

const folder = mkdtempSync(join(tmpdir(), 'korvex-pico-'));
const output = join(folder, 'capture.kvx');
const started = performance.now();
const startedNanos = pico.nanos;
const cli = spawn(cliPath, ['capture', '--port', devicePath, '--frequency', '2MHz', '--samples', String(SAMPLES),
  '--trigger', 'cmp', '--levels', LEVELS, '--timeout', '120', '-q', '-o', output], { stdio: ['ignore', 'inherit', 'pipe'] });
let cliErrors = '';
cli.stderr.on('data', (chunk) => { cliErrors += chunk; });
const status = await new Promise((resolve) => cli.on('exit', (code) => resolve(code)));
const exchangeSeconds = (performance.now() - started) / 1000;
const emulatedSeconds = (pico.nanos - startedNanos) / 1e9;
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
if (host) check(host.errors.length === 0, `the USB host saw: ${host.errors.join('; ')}`);
rmSync(folder, { recursive: true, force: true });
const lineSeconds = SAMPLES / LINE_BYTES_PER_SECOND;
const way = host ? 'USB' : 'the paced UART line';
// Over USB the bytes no longer wait for the line: the capture must beat the line's own limit.
if (host) check(exchangeSeconds < lineSeconds, `over USB the exchange took ${exchangeSeconds.toFixed(2)} s`);
console.log(`identify to answer (wall clock, ${way}): ${identifyAt && identifiedAt ? (identifiedAt - identifyAt).toFixed(1) : '-'} ms`);
console.log(`korvex-cli capture of ${SAMPLES} samples at 2 MHz over ${way}, start to file: ${exchangeSeconds.toFixed(2)} s wall clock` +
  ` (${emulatedSeconds.toFixed(3)} s of emulated time; the line's own limit: ${lineSeconds.toFixed(2)} s)`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
