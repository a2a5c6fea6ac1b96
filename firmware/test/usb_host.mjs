// A USB host for the firmware's device controller in the emulated RP2040, stricter than the
// emulator's own (USBCDC, which raises DTR, sends no line coding and no status stages, and takes
// each buffer the instant the firmware hands it over). It takes the emulator's device side over
// and plays the bus in emulated time: a start of frame every millisecond, one transaction every
// 50 us (about the bulk packets a full-speed frame carries), control transfers with all their
// stages, data toggles kept on both sides, and bulk reads that end only at a short packet or
// when full. On the way it checks what the emulator lets pass, and puts every breach in
// `errors`:
// - a buffer control register is handed over with AVAILABLE in a write of its own, after the
//   rest, and is left alone while the controller has the buffer (unless EP_ABORT revoked it);
// - every packet carries the DATA0/DATA1 the host expects, and is no longer than its endpoint's
//   maximum; an IN buffer is FULL, an OUT buffer is long enough for the packet;
// - the device answers at address 0 until SET_ADDRESS's status stage is through, and at its new
//   address 2 ms later;
// - a bulk IN buffer is never made available late in a frame (RP2040-E15).
// What it does not model: the bus's timing within a transaction, CRC and bit errors, suspend,
// and double buffering (which the firmware does not use).

export const MS = 1e6;
const FULL = 1 << 15;
const DATA1 = 1 << 13;
const STALL = 1 << 11;
const AVAILABLE = 1 << 10;
const LENGTH = 0x3ff;
const BUFFER_CONTROL = 0x80;  // in the DPRAM, 4 bytes for each bit of BUFF_STATUS
const EP0_BUFFER = 0x100;
const SIE_CTRL = 0x4c;
const SOF_RD = 0x48;
const PULLUP_EN = 1 << 16;
const SETUP_REC = 1 << 17;
const BUS_RESET = 1 << 19;
const DEV_SOF = 1 << 17;
const CLEAR_FEATURE = 1;
const SET_ADDRESS = 5;
const GET_DESCRIPTOR = 6;
const SET_CONFIGURATION = 9;
const DEVICE_DESCRIPTOR = 1;
const CONFIGURATION_DESCRIPTOR = 2;
const STRING_DESCRIPTOR = 3;
const ENGLISH_US = 0x0409;
const RESET_NANOS = 10 * MS;
const SET_ADDRESS_RECOVERY_NANOS = 2 * MS;
const LATE_FRAME_START_NANOS = 800_000;
const LATE_FRAME_END_NANOS = 998_000;

const bitName = (bit) => `EP${bit >> 1} ${bit & 1 ? 'OUT' : 'IN'}`;

// The 8 bytes of a SETUP packet.
export function setupPacket({ requestType, request, value = 0, index = 0, length = 0 }) {
  return [requestType, request, value & 0xff, value >> 8, index & 0xff, index >> 8, length & 0xff, length >> 8];
}

export class UsbHost {
  constructor(pico, { readSize = 128, transactionNanos = 50_000 } = {}) {
    const { mcu } = pico;
    this.pico = pico;
    this.usb = mcu.usbCtrl;
    this.dpram = mcu.usbDPRAM;
    this.view = mcu.usbDPRAMView;
    this.readSize = readSize;
    this.transactionNanos = transactionNanos;
    this.errors = [];
    this.owned = new Array(32).fill(false);  // buffers the controller has, by BUFF_STATUS bit
    this.written = new Uint32Array(32);      // what the processor last wrote to each
    this.toggle = new Array(32).fill(0);     // the host's next DATA PID for each
    this.maxPacket = { 0: 64 };
    this.endpoints = null;                   // { bulkIn, bulkOut, interruptIn } once configured
    this.address = 0;
    this.quietUntil = 0;
    this.connected = false;
    this.resetting = true;
    this.configured = false;
    this.queue = [];
    this.control = null;
    this.toDevice = [];
    this.reading = true;
    this.read = [];
    this.received = [];
    this.zeroLengthPackets = 0;
    this.notifications = [];
    this.frame = 0;
    this.lastFrameAt = null;
    this.turn = 0;
    this.interruptInterval = 16;
    this.interruptPolledAt = -1;
    this.usb.DPRAMUpdated = (offset, value) => this.#processorWrote(offset, value);
    this.usb.onUSBEnabled = undefined;
    const read = this.usb.readUint32.bind(this.usb);
    this.usb.readUint32 = (offset) => {
      if (offset !== SOF_RD) return read(offset);
      this.usb.intRaw &= ~DEV_SOF;  // reading SOF_RD clears the start-of-frame interrupt
      return this.frame;
    };
    const clock = mcu.clock;
    this.frameAlarm = clock.createAlarm(() => this.#startOfFrame());
    this.busAlarm = clock.createAlarm(() => this.#transaction());
    this.resetAlarm = clock.createAlarm(() => this.#resetEnds());
    this.frameAlarm.schedule(MS);
    this.busAlarm.schedule(transactionNanos);
  }

  #breach(message) {
    if (!this.errors.includes(message)) this.errors.push(message);
  }

  // Holds the bus in reset for 10 ms; the device then starts over at address 0.
  resetBus() {
    this.resetting = true;
    this.address = 0;
    this.configured = false;
    this.control = null;
    this.queue.forEach((transfer) => Object.assign(transfer, { done: true, status: 'reset' }));
    this.queue = [];
    this.read = [];
    this.resetAlarm.schedule(RESET_NANOS);
  }

  #resetEnds() {
    this.usb.sieStatus |= BUS_RESET;
    this.usb.sieStatusUpdated();
    this.quietUntil = this.pico.nanos + MS;
    this.afterReset = true;  // until the next transaction the processor may rewrite every buffer
    this.resetting = false;
  }

  #startOfFrame() {
    this.frameAlarm.schedule(MS);
    if (!this.connected) {
      if (!(this.usb.sieCtrl & PULLUP_EN)) return;
      this.connected = true;  // the device's pull-up on D+: a host resets the new device first
      this.resetBus();
      return;
    }
    this.frame = (this.frame + 1) & 0x7ff;
    this.lastFrameAt = this.pico.nanos;
    this.usb.intRaw |= DEV_SOF;
    this.usb.checkInterrupts();
  }

  #processorWrote(offset, value) {
    if (offset < BUFFER_CONTROL || offset >= EP0_BUFFER) return;
    const bit = (offset - BUFFER_CONTROL) >> 2;
    const before = this.written[bit];
    this.written[bit] = value;
    const revoked = (this.usb.epAbort & this.usb.epAbortDone & (1 << bit)) !== 0;
    if (this.owned[bit] && !revoked && !this.afterReset)
      this.#breach(`${bitName(bit)}: buffer control written while the controller has the buffer`);
    this.owned[bit] = (value & AVAILABLE) !== 0;
    if (!this.owned[bit]) return;
    if (before !== (value & ~AVAILABLE))
      this.#breach(`${bitName(bit)}: AVAILABLE set in the same write as the rest of the buffer control`);
    const sinceFrame = this.pico.nanos - this.lastFrameAt;
    if (this.#isBulkIn(bit) && sinceFrame > LATE_FRAME_START_NANOS && sinceFrame < LATE_FRAME_END_NANOS)
      this.#breach(`${bitName(bit)}: a bulk IN buffer made available ${(sinceFrame / 1000).toFixed(0)} us into a frame`);
  }

  #isBulkIn(bit) { return this.endpoints !== null && bit === 2 * this.endpoints.bulkIn; }

  // Queues a control transfer. `data`: the data stage to the device. `skipStatus`: a host that
  // leaves out the status stage. The transfer's `done`, `status` ('ack', 'stall', 'reset') and
  // `received` tell how it went.
  controlTransfer(setup, { data = [], skipStatus = false } = {}) {
    const transfer = { setup, data, skipStatus, stage: 'setup', sent: 0, received: [], done: false, status: null };
    this.queue.push(transfer);
    return transfer;
  }

  write(bytes) { this.toDevice.push(...bytes); }
  take() { return this.received.splice(0); }

  #transaction() {
    this.busAlarm.schedule(this.transactionNanos);
    if (!this.connected || this.resetting || this.pico.nanos < this.quietUntil) return;
    if (!this.#answersAt(this.address)) return;
    this.afterReset = false;
    this.control ??= this.queue.shift() ?? null;
    if (this.control) {
      this.#controlStep(this.control);
      return;
    }
    if (!this.configured) return;
    // Bulk OUT takes turns with bulk IN while the host has bytes for the device; the interrupt
    // endpoint is polled at its interval; bulk IN has the rest of the bus.
    const { bulkIn, bulkOut, interruptIn } = this.endpoints;
    this.turn ^= 1;
    if (this.toDevice.length > 0 && (this.turn || !this.reading)) {
      const packet = this.toDevice.slice(0, this.maxPacket[bulkOut]);
      if (this.#out(bulkOut, packet).status === 'ack') this.toDevice.splice(0, packet.length);
    } else if (this.frame !== this.interruptPolledAt && this.frame % this.interruptInterval === 0) {
      this.interruptPolledAt = this.frame;
      const answer = this.#in(interruptIn);
      if (answer.status === 'ack') this.notifications.push(answer.data);
    } else if (this.reading) {
      const answer = this.#in(bulkIn);
      if (answer.status !== 'ack') return;
      this.read.push(...answer.data);
      if (answer.data.length === 0) this.zeroLengthPackets += 1;
      if (answer.data.length < this.maxPacket[bulkIn] || this.read.length >= this.readSize)
        this.received.push(...this.read.splice(0));
    }
  }

  #answersAt(address) {
    const deviceAddress = this.usb.addrEndp & 0x7f;
    if (deviceAddress === address) return true;
    this.#breach(`the device is at address ${deviceAddress} where the host speaks to ${address}`);
    return false;
  }

  #controlStep(transfer) {
    const [requestType, request, valueLow, valueHigh, , , lengthLow, lengthHigh] = transfer.setup;
    const length = lengthLow | (lengthHigh << 8);
    const finish = (status) => {
      Object.assign(transfer, { done: true, status });
      this.control = null;
      if (status !== 'ack') return;
      if (requestType === 0 && request === SET_ADDRESS) {
        this.address = valueLow & 0x7f;
        this.quietUntil = this.pico.nanos + SET_ADDRESS_RECOVERY_NANOS;
      }
      if (requestType === 0 && request === SET_CONFIGURATION) {
        this.configured = valueLow !== 0;
        for (let bit = 2; bit < 32; bit++) this.toggle[bit] = 0;
      }
      if (requestType === 2 && request === CLEAR_FEATURE && valueLow === 0 && valueHigh === 0) {
        const endpoint = transfer.setup[4];
        this.toggle[2 * (endpoint & 0x0f) + (endpoint & 0x80 ? 0 : 1)] = 0;
      }
    };
    let answer;
    switch (transfer.stage) {
      case 'setup':
        this.dpram.set(transfer.setup, 0);
        this.usb.sieStatus |= SETUP_REC;
        this.usb.sieStatusUpdated();
        this.usb.epStallArm &= ~3;  // the controller ends endpoint 0's stall at a SETUP
        this.toggle[0] = this.toggle[1] = 1;
        transfer.stage = length === 0 ? 'statusIn' : requestType & 0x80 ? 'dataIn' : 'dataOut';
        return;
      case 'dataIn':
        answer = this.#in(0);
        if (answer.status !== 'ack') break;
        transfer.received.push(...answer.data);
        if (transfer.received.length > length) this.#breach(`more than the ${length} bytes asked for`);
        if (answer.data.length < this.maxPacket[0] || transfer.received.length >= length)
          transfer.stage = 'statusOut';
        break;
      case 'dataOut': {
        const packet = transfer.data.slice(transfer.sent, transfer.sent + this.maxPacket[0]);
        answer = this.#out(0, packet);
        if (answer.status !== 'ack') break;
        transfer.sent += packet.length;
        if (transfer.sent >= length) transfer.stage = 'statusIn';
        break;
      }
      case 'statusIn':
        this.toggle[0] = 1;
        answer = this.#in(0);
        if (answer.status === 'ack' && answer.data.length > 0) this.#breach('a status stage with data');
        if (answer.status === 'ack') finish('ack');
        break;
      case 'statusOut':
        this.toggle[1] = 1;
        answer = this.#out(0, []);
        if (answer.status === 'ack') finish('ack');
        break;
    }
    if (answer?.status === 'stall') finish('stall');
    if (transfer.skipStatus && transfer.stage.startsWith('status') && !transfer.done) finish('ack');
  }

  // One IN transaction: the packet, or 'nak' or 'stall'.
  #in(endpoint) {
    const bit = 2 * endpoint;
    if (this.#stalled(bit)) return { status: 'stall' };
    if (!this.owned[bit] || this.usb.epAbort & (1 << bit)) return { status: 'nak' };
    const control = this.written[bit];
    const length = control & LENGTH;
    if (!(control & FULL)) this.#breach(`${bitName(bit)}: handed over without FULL`);
    if (length > this.maxPacket[endpoint]) this.#breach(`${bitName(bit)}: a packet of ${length} bytes`);
    this.#checkToggle(bit, control);
    const at = this.#bufferOffset(bit);
    const data = [...this.dpram.subarray(at, at + length)];
    this.#complete(bit, control & ~FULL);
    return { status: 'ack', data };
  }

  // One OUT transaction: 'ack', 'nak' or 'stall'.
  #out(endpoint, data) {
    const bit = 2 * endpoint + 1;
    if (this.#stalled(bit)) return { status: 'stall' };
    if (!this.owned[bit] || this.usb.epAbort & (1 << bit)) return { status: 'nak' };
    const control = this.written[bit];
    if (control & FULL) this.#breach(`${bitName(bit)}: handed over FULL`);
    if (data.length > (control & LENGTH))
      this.#breach(`${bitName(bit)}: a ${data.length}-byte packet for a ${control & LENGTH}-byte buffer`);
    this.#checkToggle(bit, control);
    this.dpram.set(data, this.#bufferOffset(bit));
    this.#complete(bit, (control & ~LENGTH) | FULL | data.length);
    return { status: 'ack' };
  }

  #stalled(bit) {
    return (this.written[bit] & STALL) !== 0 && (bit >= 2 || (this.usb.epStallArm & (1 << bit)) !== 0);
  }

  #checkToggle(bit, control) {
    const pid = control & DATA1 ? 1 : 0;
    if (pid !== this.toggle[bit]) this.#breach(`${bitName(bit)}: DATA${pid} where DATA${this.toggle[bit]} was due`);
    this.toggle[bit] ^= 1;
  }

  #bufferOffset(bit) {
    if (bit < 2) return EP0_BUFFER;
    return this.view.getUint32(8 * (bit >> 1) + (bit & 1 ? 4 : 0), true) & 0xffc0;  // EPn_x_CONTROL
  }

  // The controller is through with the buffer: AVAILABLE goes, BUFF_STATUS reports it.
  #complete(bit, control) {
    const value = control & ~AVAILABLE;
    this.view.setUint32(BUFFER_CONTROL + 4 * bit, value, true);
    this.written[bit] = value;
    this.owned[bit] = false;
    this.usb.buffStatus |= 1 << bit;
    this.usb.buffStatusUpdated();
  }

  // Takes the endpoints from a configuration descriptor, as a driver finds them.
  useConfiguration(descriptors) {
    const found = {};
    for (let at = 0; at + 1 < descriptors.length && descriptors[at] > 0; at += descriptors[at]) {
      if (descriptors[at + 1] !== 5) continue;
      const address = descriptors[at + 2];
      const type = descriptors[at + 3] & 3;
      this.maxPacket[address & 0x0f] = descriptors[at + 4] | (descriptors[at + 5] << 8);
      if (type === 2) found[address & 0x80 ? 'bulkIn' : 'bulkOut'] = address & 0x0f;
      if (type === 3) {
        found.interruptIn = address & 0x0f;
        this.interruptInterval = descriptors[at + 6] || 1;
      }
    }
    this.endpoints = found;
  }

  // Runs a control transfer to its end (or 200 ms of emulated time).
  request(fields, options) {
    const transfer = this.controlTransfer(setupPacket(fields), options);
    this.pico.runUntil(() => transfer.done, 200 * MS);
    return transfer;
  }

  getDescriptor(type, index, length, language = 0) {
    return this.request({ requestType: 0x80, request: GET_DESCRIPTOR, value: (type << 8) | index, index: language, length });
  }

  // Enumerates the device as Linux does a full-speed one: a reset, the device descriptor's first
  // 64 bytes at address 0, a second reset, the address, the whole device descriptor, the
  // configuration's first 9 bytes and then all of it, the strings, and the configuration
  // chosen. Returns the descriptors and strings, or throws with what went wrong.
  enumerate(address = 7) {
    this.pico.runUntil(() => this.connected && !this.resetting, 50 * MS);
    const first = this.getDescriptor(DEVICE_DESCRIPTOR, 0, 64);
    this.resetBus();
    this.pico.runUntil(() => !this.resetting, 50 * MS);
    const steps = [first, this.request({ requestType: 0, request: SET_ADDRESS, value: address })];
    const device = this.getDescriptor(DEVICE_DESCRIPTOR, 0, 18);
    const head = this.getDescriptor(CONFIGURATION_DESCRIPTOR, 0, 9);
    const configuration = this.getDescriptor(CONFIGURATION_DESCRIPTOR, 0, head.received[2] | (head.received[3] << 8));
    const languages = this.getDescriptor(STRING_DESCRIPTOR, 0, 255);
    const strings = [2, 1, 3].map((index) => this.getDescriptor(STRING_DESCRIPTOR, index, 255, ENGLISH_US));
    this.useConfiguration(configuration.received);
    const configure = this.request({ requestType: 0, request: SET_CONFIGURATION, value: 1 });
    steps.push(device, head, configuration, languages, ...strings, configure);
    const failed = steps.find((step) => step.status !== 'ack');
    if (failed) {
      const setup = failed.setup.map((b) => b.toString(16).padStart(2, '0')).join(' ');
      throw new Error(`enumeration: ${setup} ended in ${failed.status ?? 'nothing'}; the host saw: ${this.errors.join('; ')}`);
    }
    const string = (transfer) => String.fromCharCode(...transfer.received.slice(2).filter((_, i) => i % 2 === 0));
    return {
      first: first.received, device: device.received, configuration: configuration.received,
      languages: languages.received, product: string(strings[0]), manufacturer: string(strings[1]),
      serialNumber: string(strings[2]),
    };
  }
}
