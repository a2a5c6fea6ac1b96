// The Korvex Pico firmware in an emulated RP2040 (rp2040js), with what the emulator leaves to its
// host: a boot ROM stand-in, the programmable I/O stepped in lock-step with the CPU at the state
// machine's clock divider and delays, input levels on GPIO2..GPIO9 set from the emulated clock's
// alarms, the serial line's bytes both ways, the DMA abort's read-back, the watchdog's reset, the
// flash chip's unique ID and a breakpoint for the boot ROM's reset into its USB boot loader.
import { readFileSync } from 'node:fs';
import { RP2040, ConsoleLogger, LogLevel } from 'rp2040js';

export const FIRST_CHANNEL_PIN = 2;
export const LINE_BYTES_PER_SECOND = 3840;  // 38400 bit/s, ten bits a byte
const UART_RX_QUEUE = 32;  // the emulator drops bytes silently beyond this
const IN_PINS = 0x4000;  // the PIO instruction `in pins, n` with any delay, under mask 0xE0E0
const CHAN_ABORT = 0x444;
// Reads of CHAN_ABORT that still show an aborted channel busy, as transfers in flight finish.
export const ABORT_BUSY_READS = 3;

const UF2_MAGIC = [0x0a324655, 0x9e5d5157];
const UF2_MAGIC_END = 0x0ab16f30;
const RP2040_FAMILY = 0xe48bff56;

// The flash contents of a UF2 file: [address, bytes] of every block, checked as the Pico's boot
// ROM checks them.
export function parseUf2(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length === 0 || bytes.length % 512 !== 0) throw new Error('UF2: not whole 512-byte blocks');
  const blocks = [];
  for (let offset = 0; offset < bytes.length; offset += 512) {
    const word = (i) => view.getUint32(offset + 4 * i, true);
    if (word(0) !== UF2_MAGIC[0] || word(1) !== UF2_MAGIC[1] || view.getUint32(offset + 508, true) !== UF2_MAGIC_END)
      throw new Error(`UF2: block ${offset / 512} has a wrong magic number`);
    if (!(word(2) & 0x2000) || word(7) !== RP2040_FAMILY) throw new Error('UF2: not for the RP2040');
    if (word(5) !== offset / 512 || word(6) !== bytes.length / 512) throw new Error('UF2: blocks out of order');
    blocks.push([word(3), bytes.subarray(offset + 32, offset + 32 + word(4))]);
  }
  return blocks;
}

// CRC-32 with the parameters the boot ROM checks the boot loader with: polynomial 0x04C11DB7,
// initial value 0xFFFFFFFF, most significant bit first, no final XOR.
export function bootCrc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte << 24;
    for (let bit = 0; bit < 8; bit++) crc = crc & 0x80000000 ? (crc << 1) ^ 0x04c11db7 : crc << 1;
  }
  return crc >>> 0;
}

const quietLogger = new ConsoleLogger(LogLevel.Error, true);

const CHIP_ID = 0x40000;  // SYSINFO, whose first register is CHIP_ID
const SSI = 0x18000;
const IO_QSPI = 0x40018;
const GPIO_QSPI_SS_CTRL = 0x0c;
const SSI_CTRLR0 = 0x00;
const SSI_SR = 0x28;
const SSI_DR0 = 0x60;
const RUID = 0x4b;  // the flash's Read Unique ID: the command, four dummy bytes, then 8 bytes
const RAM_START = 0x20000000;
const USB_BOOT_BREAKPOINT = 0x55;  // boot_rom_stub.S: reset_usb_boot

export class EmulatedPico {
  // chipRevision: what CHIP_ID reports (1: B0 or B1, as the emulator; 2: B2). flashUniqueId: the
  // 8 bytes the flash chip answers its Read Unique ID command with.
  constructor({ uf2Path, bootRomPath, chipRevision = 1, flashUniqueId = null }) {
    const mcu = new RP2040();
    mcu.logger = quietLogger;
    const rom = readFileSync(bootRomPath);
    const romWords = new Uint32Array(Math.ceil(rom.length / 4));
    new Uint8Array(romWords.buffer).set(rom);
    mcu.loadBootrom(romWords);  // resets the core, which also erases the flash
    for (const [address, data] of parseUf2(readFileSync(uf2Path))) mcu.flash.set(data, address - 0x10000000);
    mcu.core.reset();
    // The emulator's PIO would run on its own timer, ignoring the clock divider: it is stepped
    // from run() instead.
    for (const pio of mcu.pio) pio.run = () => {};
    this.mcu = mcu;
    this.cycles = 0;  // CPU cycles since reset
    this.sent = [];   // bytes the firmware has written to UART0
    this.baudRate = 0;
    this.machines = mcu.pio.map((pio) => ({ pio, states: pio.machines.map((machine) => ({ machine, next: null })) }));
    this.toFirmware = [];
    mcu.uart[0].onByte = (byte) => this.sent.push(byte);
    mcu.uart[0].onBaudRateChange = (rate) => { this.baudRate = rate; };
    this.signalAlarm = mcu.clock.createAlarm(() => this.#nextLevel());
    this.#modelDmaAbort();
    this.restarts = [];  // { nanos, wdsel } of every watchdog reset
    mcu.peripherals[0x40058].onWatchdogTrigger = () => this.#restart();  // WATCHDOG
    const sysinfo = mcu.peripherals[CHIP_ID];
    const readSysinfo = sysinfo.readUint32.bind(sysinfo);
    sysinfo.readUint32 = (offset) =>
      offset === 0 ? (readSysinfo(0) & 0x0fffffff) | (chipRevision << 28) : readSysinfo(offset);
    if (flashUniqueId) this.#modelFlashUniqueId(flashUniqueId);
    this.usbBoot = null;  // { nanos, r0, r1 } once the firmware called the ROM's reset_usb_boot
    mcu.onBreak = (code) => {
      if (code === USB_BOOT_BREAKPOINT && !this.usbBoot) {
        const [r0, r1] = mcu.core.registers;
        this.usbBoot = { nanos: this.nanos, r0, r1 };
      }
    };
  }

  // The emulator maps the flash straight into the address space and leaves its commands out.
  // Here the chip answers Read Unique ID, sent with its chip select forced low, and checks the
  // rules for it: the SSI is set up only while disabled, and while the chip select is low the
  // processor runs from RAM (the flash cannot be read then). Breaches go to `flashErrors`;
  // `flashReadable()` tells whether the SSI is back as the boot loader set it up for reading.
  #modelFlashUniqueId(id) {
    const { mcu } = this;
    const ssi = mcu.peripherals[SSI];
    const chipSelect = { low: false, sent: 0, answers: [] };
    this.flashErrors = [];
    this.flashCommands = [];
    const fromRam = (what) => {
      if (mcu.core.PC < RAM_START) this.flashErrors.push(`${what} from flash (PC ${mcu.core.PC.toString(16)})`);
    };
    mcu.peripherals[IO_QSPI] = {
      readUint32: () => 0,
      writeUint32Atomic(offset, value) {
        if (offset !== GPIO_QSPI_SS_CTRL) return;
        const low = ((value >> 8) & 3) === 2;  // OUTOVER: drive low
        if (low && !chipSelect.low) Object.assign(chipSelect, { sent: 0, answers: [] });
        chipSelect.low = low;
      },
    };
    const read = ssi.readUint32.bind(ssi);
    const write = ssi.writeUint32.bind(ssi);
    ssi.readUint32 = (offset) => {
      // Idle, the transmit FIFO empty (TFE, TFNF), and RFNE while an answer waits.
      if (offset === SSI_SR) return 0x06 | (chipSelect.answers.length > 0 ? 0x08 : 0);
      if (offset !== SSI_DR0) return read(offset);
      fromRam('a byte read from the flash');
      return chipSelect.answers.shift() ?? 0;
    };
    let bootLoaderCtrlr0 = null;
    this.flashReadable = () => !chipSelect.low && ssi.ssienr === 1 && ssi.crtlr0 === bootLoaderCtrlr0;
    ssi.writeUint32 = (offset, value) => {
      if (offset === SSI_CTRLR0 && ssi.ssienr) this.flashErrors.push('CTRLR0 written while the SSI is enabled');
      if (offset === SSI_CTRLR0) bootLoaderCtrlr0 ??= value;
      if (offset !== SSI_DR0) return write(offset, value);
      fromRam('a byte sent to the flash');
      if (!chipSelect.low) this.flashErrors.push('a command byte sent without the chip select held low');
      const position = chipSelect.sent++;
      if (position === 0) this.flashCommands.push(value);
      chipSelect.answers.push(position >= 5 && this.flashCommands.at(-1) === RUID ? id[position - 5] ?? 0xff : 0xff);
    };
  }

  // The emulator aborts a DMA channel at once and has no read-back of CHAN_ABORT. Here an aborted
  // channel's bit reads 1 a few times first, as on the chip while transfers in flight complete,
  // and `abortReads` counts the reads that saw each abort through.
  #modelDmaAbort() {
    const { dma } = this.mcu;
    const read = dma.readUint32.bind(dma);
    const write = dma.writeUint32.bind(dma);
    let busy = { bits: 0, reads: 0 };
    this.abortReads = [];
    dma.readUint32 = (offset) => {
      if (offset !== CHAN_ABORT) return read(offset);
      if (busy.bits === 0) return 0;
      this.abortReads[this.abortReads.length - 1] += 1;
      return busy.reads++ < ABORT_BUSY_READS ? busy.bits : (busy.bits = 0);
    };
    dma.writeUint32 = (offset, value) => {
      write(offset, value);
      if (offset === CHAN_ABORT && value !== 0) {
        busy = { bits: value, reads: 0 };
        this.abortReads.push(0);
      }
    };
  }

  // The watchdog's reset starts the processor again in the boot ROM. The emulator's peripherals
  // keep their state, where the chip's would be reset.
  #restart() {
    const { core, peripherals } = this.mcu;
    this.restarts.push({ nanos: this.nanos, wdsel: peripherals[0x40010].wdsel });  // PSM
    Object.assign(core, { VTOR: 0, IPSR: 0, currentMode: 0, PM: false, SPSEL: 0 });
    core.reset();
  }

  get nanos() { return this.mcu.clock.nanos; }
  get clkSys() { return this.mcu.clkSys; }

  // Bytes from the client. They enter the UART's receive queue no faster than the emulator keeps
  // them (it drops what does not fit), so the rest waits here.
  send(bytes) { this.toFirmware.push(...bytes); }

  // Runs the chip for `nanos` of emulated time. Time advances by each instruction's cycles at the
  // system clock of the moment, which the firmware changes at boot.
  run(nanos) {
    const { core, clock, uart } = this.mcu;
    const end = this.nanos + nanos;
    while (this.nanos < end) {
      while (this.toFirmware.length > 0 && uart[0].rxFIFO.itemCount < UART_RX_QUEUE)
        uart[0].feedByte(this.toFirmware.shift());
      // A batch of instructions between checks of the line keeps the loop cheap.
      for (let i = 0; i < 256; i++) {
        const cycles = core.executeInstruction();
        const target = clock.nanos + (cycles * 1e9) / this.mcu.clkSys;
        this.#stepMachines(target);
        this.cycles += cycles;
        clock.tick(Math.max(0, target - clock.nanos));
      }
    }
  }

  // Runs until `predicate()` holds, at most `nanos` of emulated time; returns whether it held.
  runUntil(predicate, nanos, slice = 20_000) {
    const end = this.nanos + nanos;
    while (!predicate()) {
      if (this.nanos >= end) return false;
      this.run(slice);
    }
    return true;
  }

  // Every enabled state machine executes its instructions at its own clock: one instruction,
  // then as many idle cycles as its delay asks for, each PIO cycle being `divider` system clock
  // cycles. Input levels are brought up to the instant of each step first.
  #stepMachines(targetNanos) {
    const { clock } = this.mcu;
    for (const { pio, states } of this.machines) {
      if (pio.stopped) {  // no state machine of this block is enabled
        for (const state of states) state.next = null;
        continue;
      }
      this.#stepBlock(states, targetNanos, clock);
    }
  }

  #stepBlock(states, targetNanos, clock) {
    for (const state of states) {
      const { machine } = state;
      if (!machine.enabled) { state.next = null; continue; }
      const divider = machine.clockDivInt + machine.clockDivFrac / 256 || 65536;
      const pioCycleNanos = (divider * 1e9) / this.mcu.clkSys;
      if (state.next === null) {
        state.next = clock.nanos;
        this.samplerStartedAt = clock.nanos;
        this.sampling = { first: null, last: null, shortest: Infinity, longest: 0, count: 0 };
      }
      while (state.next <= targetNanos) {
        clock.tick(Math.max(0, state.next - clock.nanos));
        if (!machine.waiting && (machine.pio.instructions[machine.pc] & 0xe0e0) === IN_PINS) this.#sampled(state.next);
        const before = machine.cycles;
        machine.step();
        state.next += Math.max(1, machine.cycles - before) * pioCycleNanos;
        if (!machine.enabled) break;
      }
    }
  }

  // When the sampler read the pins (`in pins`) since it was last started, in emulated time: the
  // first read, and the shortest and longest spacing of { count } reads.
  #sampled(nanos) {
    const sampling = this.sampling;
    if (sampling.first === null) sampling.first = nanos;
    if (sampling.last !== null) {
      const interval = nanos - sampling.last;
      if (interval < sampling.shortest) sampling.shortest = interval;
      if (interval > sampling.longest) sampling.longest = interval;
    }
    sampling.last = nanos;
    sampling.count += 1;
  }

  // Drives GPIO2..GPIO9 with `levels(n)` (bit k = GPIO(2 + k)) during the n-th period of
  // `periodNanos`, from `startNanos` on. Changes fall half a CPU cycle off the cycle grid, so that
  // no sample is ever taken at the very instant of a change.
  drive(levels, periodNanos, startNanos = this.nanos) {
    const halfCycle = 0.5e9 / this.mcu.clkSys;
    this.signal = { levels, periodNanos, start: startNanos + halfCycle, index: 0 };
    this.#setPins(levels(0));
    this.signalAlarm.schedule(this.signal.start + periodNanos - this.nanos);
  }

  // The period in which the signal was at emulated time `nanos`.
  signalIndexAt(nanos) { return Math.floor((nanos - this.signal.start) / this.signal.periodNanos); }

  #nextLevel() {
    const signal = this.signal;
    signal.index += 1;
    this.#setPins(signal.levels(signal.index));
    this.signalAlarm.schedule(signal.start + (signal.index + 1) * signal.periodNanos - this.nanos);
  }

  #setPins(value) {
    for (let k = 0; k < 8; k++) this.mcu.gpio[FIRST_CHANNEL_PIN + k].setInputValue(((value >> k) & 1) === 1);
  }

  // Takes the bytes the firmware has sent so far.
  takeSent() {
    const bytes = this.sent;
    this.sent = [];
    return bytes;
  }
}
