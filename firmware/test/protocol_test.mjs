// The firmware answers the protocol as the client expects, in the emulated RP2040: run as
//   node protocol_test.mjs FIRMWARE.uf2 BOOT-ROM-STUB.bin
// It prints each failure and a closing line "N passed, M failed", and exits non-zero on failure.
import { readFileSync } from 'node:fs';
import { EmulatedPico, parseUf2, bootCrc32, ABORT_BUSY_READS, FIRST_CHANNEL_PIN } from './emulated_pico.mjs';
import { crc8, stored, storedFromPins, randomLevels, matchSignal, acquirePacket, MANUAL, compare } from './client_view.mjs';
import { test, check, runTests } from './test_runner.mjs';

const [uf2Path, bootRomPath] = process.argv.slice(2);
const IDENTIFICATION = 'KVX_MORDELIN_V1';
const RATES_HZ = { 1: 2_000_000, 2: 200_000, 3: 20_000, 4: 2_000 };
const MS = 1e6;
// Errors the UART reports with a received byte, in its data register.
const FRAMING = 0x100;
const PARITY = 0x200;
const BREAK = 0x400;
const OVERRUN = 0x800;

// The device bit of channel index i.
const deviceBit = (i) => i ^ 1;
const edge = (channel, rising) => [3, deviceBit(channel), rising ? 2 : 1];

// --- one client session on an emulated Pico ----------------------------------------------------

class Session {
  constructor() {
    this.pico = new EmulatedPico({ uf2Path, bootRomPath });
    this.pico.run(2 * MS);  // boot: clocks, serial line, pins
  }
  // Sends bytes and collects the answer until `count` bytes came or `nanos` passed.
  exchange(bytes, count, nanos = 50 * MS) {
    const { pico } = this;
    pico.takeSent();
    pico.send(bytes);
    const start = pico.nanos;
    pico.runUntil(() => pico.sent.length >= count, nanos);
    this.lastAnswerNanos = pico.nanos - start;
    return pico.takeSent();
  }
  identify() { return String.fromCharCode(...this.exchange([0x49], IDENTIFICATION.length)); }
  // Drives `levels` at the capture's rate and acquires; returns block 0 (the stored samples are
  // then in `samples` after the other blocks were fetched).
  acquire(trigger, rateCode, sizeCode, levels, nanos) {
    const period = 1e9 / RATES_HZ[rateCode];
    this.pico.drive(levels, period);
    this.period = period;
    this.levels = levels;
    const samples = 1024 << (sizeCode - 1);
    const timeout = nanos ?? (samples * period + 400 * MS);
    return this.exchange(acquirePacket(...trigger, rateCode, sizeCode), 1024, timeout);
  }
  // A block goes out once the firmware has turned its bytes into the device's order; right after
  // a large capture that can take longer than the line would.
  block(index, nanos = 500 * MS) { return this.exchange([index], 1024, nanos); }
  checksum(nanos = 500 * MS) { return this.exchange([0x43], 1, nanos); }
  fetchAll(block0, blocks) {
    const all = [...block0];
    for (let b = 1; b < blocks; b++) all.push(...this.block(b));
    return all;
  }
  matchSignal(samples) { return matchSignal(this.pico, this.levels, samples); }
  // The signal period of the sampler's first read of the pins.
  firstSampledIndex() { return this.pico.signalIndexAt(this.pico.sampling.first); }
}

// --- the tests ---------------------------------------------------------------------------------

const hex = (bytes) => bytes.slice(0, 8).map((b) => b.toString(16).padStart(2, '0')).join(' ');

test('the UF2 file holds a boot loader with a sound CRC-32 and the program behind it', () => {
  check(bootCrc32(Buffer.from('123456789')) === 0x0376e6e7, 'CRC-32 check value');
  const blocks = parseUf2(readFileSync(uf2Path));
  check(blocks[0][0] === 0x10000000 && blocks[0][1].length === 256, 'first block at the start of flash');
  const boot = blocks[0][1];
  const crc = boot.readUInt32LE(252);
  check(crc === bootCrc32(boot.subarray(0, 252)), `boot loader CRC ${crc.toString(16)}`);
  const corrupted = Buffer.from(boot.subarray(0, 252));
  corrupted[17] ^= 0x01;
  check(bootCrc32(corrupted) !== crc, 'a changed bit changes the CRC');
});

test('runs at 48 MHz from the crystal with the line at 38400 bit/s and identifies itself', () => {
  const s = new Session();
  check(s.pico.clkSys === 48_000_000, `clk_sys ${s.pico.clkSys}`);
  check(s.pico.baudRate === 38400, `baud rate ${s.pico.baudRate}`);
  check(s.identify() === IDENTIFICATION, 'identification');
  figures.identifyNanos = s.lastAnswerNanos;
  check(s.identify() === IDENTIFICATION, 'identification again');
  // What only real hardware would show: pads set up without their Schmitt triggers (SCHMITT, bit
  // 1) turn slow or noisy edges into glitches, and a start-up wait without margin leaves a slow
  // crystal unsettled (STARTUP counts 256 crystal cycles).
  for (let pin = 1; pin < FIRST_CHANNEL_PIN + 8; pin++)
    check(s.pico.mcu.gpio[pin].padValue & 0x2, `GPIO${pin}: the Schmitt trigger is off`);
  const startupMs = ((s.pico.mcu.peripherals[0x40024].startup & 0x3fff) * 256) / 12e3;  // XOSC
  check(startupMs >= 10, `the crystal start-up wait is ${startupMs.toFixed(1)} ms`);
});

test('each channel pin lands on its own channel after the client reorders the bits', () => {
  const s = new Session();
  for (let k = 0; k < 8; k++) {
    const block0 = s.acquire(MANUAL, 1, 1, () => 1 << k);
    check(block0.length === 1024, `GPIO${2 + k}: ${block0.length} bytes`);
    const want = 0x80 >> k;
    const wrong = block0.findIndex((d) => stored(d) !== want);
    check(wrong < 0, `GPIO${2 + k} high: stored ${stored(block0[wrong] ?? 0).toString(16)}, want channel ${k + 1} (${want.toString(16)})`);
  }
});

// Every rate; sizes 1024, 4096 and 32768; every trigger mode on a signal that triggers it. The
// stored samples must be the driven signal, one sample a period, from the trigger on.
const captureCases = [
  { rate: 1, size: 6, trigger: MANUAL, name: 'Manual, 2 MHz, 32768' },
  { rate: 1, size: 3, trigger: compare(0xa5), name: 'Auto CMP, 2 MHz, 4096' },
  { rate: 2, size: 3, trigger: edge(4, true), name: 'Auto EDGE rising ch5, 200 kHz, 4096' },
  { rate: 2, size: 1, trigger: compare(0x3c), name: 'Auto CMP, 200 kHz, 1024' },
  { rate: 3, size: 1, trigger: edge(0, false), name: 'Auto EDGE falling ch1, 20 kHz, 1024' },
  { rate: 3, size: 3, trigger: MANUAL, name: 'Manual, 20 kHz, 4096' },
  { rate: 4, size: 1, trigger: edge(7, true), name: 'Auto EDGE rising ch8, 2 kHz, 1024' },
  { rate: 4, size: 1, trigger: compare(0x81), name: 'Auto CMP, 2 kHz, 1024' },
];
for (const c of captureCases) {
  test(`captures the driven signal: ${c.name}`, () => {
    const s = new Session();
    const blocks = 1 << (c.size - 1);
    const levels = randomLevels(c.rate * 31 + c.size);
    const block0 = s.acquire(c.trigger, c.rate, c.size, levels);
    check(block0.length === 1024, `block 0: ${block0.length} bytes`);
    const device = s.fetchAll(block0, blocks);
    check(device.length === blocks * 1024, `${device.length} samples`);
    const samples = device.map(stored);
    const n0 = s.matchSignal(samples);
    check(n0 !== null, `the samples are not the driven signal at ${RATES_HZ[c.rate]} Hz: ${hex(samples)}`);
    const start = s.firstSampledIndex();
    const [mode, first, second] = c.trigger;
    if (mode === 1) check(n0 === start, `Manual began ${n0 - start} samples after the first read`);
    if (mode === 2) {
      const pattern = stored(second);
      check(samples[0] === pattern, `first sample ${samples[0].toString(16)}`);
      for (let n = start; n < n0; n++)
        check(storedFromPins(levels(n)) !== pattern, `the pattern at ${n - start} was missed`);
    }
    if (mode === 3) {
      const bit = 0x80 >> (first ^ 1);
      const rising = second === 2;
      const level = (n) => (storedFromPins(levels(n)) & bit) !== 0;
      check(level(n0) === rising && level(n0 - 1) !== rising, 'the first sample is not after the edge');
      for (let n = start + 1; n < n0; n++)
        check(!(level(n) === rising && level(n - 1) !== rising), `the edge at ${n - start} was missed`);
    }
    check(s.checksum()[0] === crc8(device), 'checksum');
    // Every read of the pins, in the trigger loops and in the capture, one period after the last.
    const { shortest, longest, count } = s.pico.sampling;
    const period = 1e9 / RATES_HZ[c.rate];
    const error = Math.max(Math.abs(shortest - period), Math.abs(longest - period)) / period;
    check(count >= samples.length && error < 1e-9, `samples ${shortest} to ${longest} ns apart, not ${period}`);
    figures.rates.push(`${RATES_HZ[c.rate]} Hz: ${count} reads of the pins, ${shortest.toFixed(3)} to ${longest.toFixed(3)} ns apart`);
  });
}

// A pattern that stands for one sample only, at four neighbouring positions: a trigger that
// looked at every fourth sample would miss at least three of them.
for (let offset = 0; offset < 4; offset++) {
  test(`Auto CMP catches a pattern that lasts one sample (position ${offset})`, () => {
    const s = new Session();
    const pattern = 0x5a;
    const pins = storedFromPins(pattern);  // storedFromPins is its own inverse
    const at = 2000 + offset;  // a millisecond in: the sampler is waiting by then
    const levels = (n) => (n === at ? pins : n % 2 ? 0x0f : 0xf0);
    const block0 = s.acquire(compare(pattern), 1, 1, levels);
    check(block0.length === 1024, `no capture (${block0.length} bytes)`);
    check(stored(block0[0]) === pattern, `first sample ${stored(block0[0]).toString(16)}`);
    check(s.firstSampledIndex() < at, 'the sampler started after the pattern');
    check(s.matchSignal(s.fetchAll(block0, 1).map(stored)) === at, 'the capture does not start at the pattern');
  });
}

test('blocks in any order, again on request, the checksum, quit and a second acquisition', () => {
  const s = new Session();
  const levels = randomLevels(7);
  const block0 = s.acquire(MANUAL, 1, 3, levels);
  const blocks = [block0, s.block(3), s.block(1), s.block(2)];
  const device = [...blocks[0], ...blocks[2], ...blocks[3], ...blocks[1]];
  check(s.matchSignal(device.map(stored)) !== null, 'the blocks do not join into the signal');
  check(hex(s.block(1)) === hex(blocks[2]) && s.block(0).every((b, i) => b === block0[i]), 'repeated requests differ');
  check(s.block(4, 20 * MS).length === 0, 'a block beyond the capture was sent');
  const crc = s.checksum();
  check(crc.length === 1 && crc[0] === crc8(device), `checksum ${crc}`);
  check(s.exchange([0x51], 1, 5 * MS).length === 0, 'quit is answered');
  check(s.block(1, 20 * MS).length === 0 && s.checksum(20 * MS).length === 0, 'blocks or checksum after quit');
  const second = s.acquire(compare(0x00), 2, 1, (n) => (n < 30 ? 0xff : n & 0xff));
  check(second.length === 1024 && stored(second[0]) === 0x00, 'second acquisition');
  check(s.checksum()[0] === crc8(second), 'second checksum');
});

test('a packet with a wrong check byte is ignored; quit or identify ends the wait for a trigger', () => {
  const s = new Session();
  const bad = acquirePacket(...MANUAL, 1, 1);
  bad[6] ^= 1;
  s.pico.drive(() => 0x00, 500);
  check(s.exchange(bad, 1, 20 * MS).length === 0, 'answered a packet with a wrong check byte');
  check(s.acquire(compare(0xff), 1, 1, () => 0x00, 20 * MS).length === 0, 'triggered on a pattern never shown');
  check(s.exchange([0x51], 1, 2 * MS).length === 0, 'quit is answered');
  check(s.identify() === IDENTIFICATION, 'identification after quit');
  // An identification while armed is answered, and the acquisition it interrupted is over.
  check(s.acquire(compare(0xff), 1, 1, () => 0x00, 5 * MS).length === 0, 'triggered on nothing');
  check(s.identify() === IDENTIFICATION, 'identification while armed');
  s.pico.drive(() => 0xff, 500);
  check(s.exchange([], 1, 20 * MS).length === 0, 'the interrupted acquisition still triggered');
  check(s.acquire(MANUAL, 1, 1, () => 0x01).length === 1024, 'acquisition after quit');
  // Every DMA abort was waited out: CHAN_ABORT read until the channel's bit went to zero.
  const { abortReads } = s.pico;
  check(abortReads.length >= 3 && abortReads.every((n) => n === ABORT_BUSY_READS + 1),
    `CHAN_ABORT reads per abort: ${abortReads.join(', ')}`);
});

test('a stray byte or a modem probe is dropped once no more bytes come, and GO goes through', () => {
  const s = new Session();
  const text = (t) => [...t].map((c) => c.charCodeAt(0));
  for (const stray of [[0x41], text('AT\r'), [0x41, 0x01, 0xff]]) {
    check(s.exchange(stray, 1, 15 * MS).length === 0, `${hex(stray)} was answered`);
    check(s.identify() === IDENTIFICATION, `no identification after ${hex(stray)}`);
    check(s.acquire(MANUAL, 1, 1, () => 0x0f).length === 1024, `no capture after ${hex(stray)}`);
    s.exchange([0x51], 1, MS);
  }
  // A packet whose bytes pause for a few milliseconds still counts; one that pauses longer is gone.
  const packet = acquirePacket(...MANUAL, 1, 1);
  check(s.exchange(packet.slice(0, 3), 1, 4 * MS).length === 0, 'a part of a packet was answered');
  check(s.exchange(packet.slice(3), 1, 20 * MS).length > 0, 'a packet with a 4 ms pause was dropped');
  s.exchange([0x51], 64, 20 * MS);  // quit, and what the transmitter holds goes out
  check(s.exchange(packet.slice(0, 3), 1, 15 * MS).length === 0, 'a part of a packet was answered');
  check(s.exchange(packet.slice(3), 1, 20 * MS).length === 0, 'a packet with a 15 ms pause was taken');
});

test('bytes that come with a line error are dropped, never taken for commands', () => {
  const s = new Session();
  const identify = [FRAMING | 0x49, PARITY | 0x49, OVERRUN | 0x49];
  check(s.exchange(identify, 1, 5 * MS).length === 0, 'an identify with a line error was answered');
  const block0 = s.acquire(MANUAL, 1, 2, randomLevels(5));
  // A break reads as 0x00, which in a transfer asks for block 0 again.
  check(s.exchange([BREAK | FRAMING], 1, 5 * MS).length === 0, 'a break was taken for a request of block 0');
  check(s.exchange([PARITY | 0x43], 1, 5 * MS).length === 0, 'a checksum request with a parity error was answered');
  const device = [...block0, ...s.block(1)];
  check(s.matchSignal(device.map(stored)) !== null, 'the blocks after the errors are not the signal');
  check(s.checksum()[0] === crc8(device), 'checksum after the errors');
});

test('a fault restarts the chip through the watchdog, and the analyser answers again', () => {
  const s = new Session();
  check(s.identify() === IDENTIFICATION, 'identification');
  s.pico.mcu.core.exceptionEntry(3);  // HardFault
  s.pico.run(3 * MS);
  const { restarts } = s.pico;
  check(restarts.length === 1, `${restarts.length} watchdog resets`);
  // PSM WDSEL: every power domain but the ring and crystal oscillators (bits 0 and 1).
  check(restarts[0]?.wdsel === 0x1fffc, `the watchdog resets ${restarts[0]?.wdsel?.toString(16)}`);
  check(s.identify() === IDENTIFICATION, 'no identification after the restart');
  check(s.acquire(MANUAL, 1, 1, () => 0x01).length === 1024, 'no capture after the restart');
});

const figures = { rates: [] };
runTests(() => [
  ...(figures.identifyNanos === undefined ? [] : [`identify to answer (emulated): ${(figures.identifyNanos / 1e6).toFixed(3)} ms`]),
  ...figures.rates.map((line) => `sampling (emulated time): ${line}`),
]);
