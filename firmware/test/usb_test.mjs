// The firmware's USB serial port in the emulated RP2040: run as
//   node usb_test.mjs FIRMWARE.uf2 BOOT-ROM-STUB.bin
// Enumeration as Linux does it, the descriptors as its cdc_acm driver reads them, the protocol
// over USB beside the UART, the line coding and the 1200 bit/s touch, and hosts that misbehave.
// The emulator's own USB host (USBCDC) is lenient; the strict one (usb_host.mjs) checks what it
// lets pass. Prints each failure and "N passed, M failed", and exits non-zero on failure.
import { USBCDC } from 'rp2040js';
import { EmulatedPico } from './emulated_pico.mjs';
import { UsbHost, MS } from './usb_host.mjs';
import { crc8, stored, randomLevels, matchSignal, acquirePacket, MANUAL, compare } from './client_view.mjs';
import { test, check, runTests, Failure } from './test_runner.mjs';

const [uf2Path, bootRomPath] = process.argv.slice(2);
const IDENTIFICATION = 'KVX_MORDELIN_V1';
const FLASH_ID = [0xe6, 0x60, 0x38, 0xb7, 0x13, 0x84, 0x9d, 0x31];
const SERIAL_NUMBER = 'E66038B713849D31';
const text = (bytes) => String.fromCharCode(...bytes);
const hex = (bytes) => bytes.slice(0, 8).map((b) => b.toString(16).padStart(2, '0')).join(' ');


// Standard and CDC requests.
const GET_STATUS = 0;
const CLEAR_FEATURE = 1;
const GET_DESCRIPTOR = 6;
const GET_CONFIGURATION = 8;
const SET_INTERFACE = 11;
const SET_LINE_CODING = 0x20;
const GET_LINE_CODING = 0x21;
const SET_CONTROL_LINE_STATE = 0x22;
const DEVICE = 1;
const CONFIGURATION = 2;
const STRING = 3;
const DEVICE_QUALIFIER = 6;
const ENGLISH_US = 0x0409;

// --- a client on the strict host, and one on the UART ------------------------------------------

class UsbSession {
  constructor({ readSize = 128, chipRevision = 2 } = {}) {
    this.pico = new EmulatedPico({ uf2Path, bootRomPath, chipRevision, flashUniqueId: FLASH_ID });
    this.host = new UsbHost(this.pico, { readSize });
    this.pico.run(2 * MS);
  }

  request(fields, options) { return this.host.request(fields, options); }
  getDescriptor(...args) { return this.host.getDescriptor(...args); }
  classRequest(request, value, { data, length = 0 } = {}) {
    const requestType = length > 0 ? 0xa1 : 0x21;  // class, interface 0
    return this.request({ requestType, request, value, length: data ? data.length : length }, { data });
  }
  enumerate(address) {
    try {
      return this.host.enumerate(address);
    } catch (error) {
      throw new Failure(error.message);
    }
  }

  exchange(bytes, count, nanos = 50 * MS) {
    this.host.take();
    this.host.write(bytes);
    const answer = [];
    this.pico.runUntil(() => answer.push(...this.host.take()) >= count, nanos);
    return answer;
  }
}

// The UART side of the same emulated chip.
const uartExchange = (pico, bytes, count, nanos = 50 * MS) => {
  pico.takeSent();
  pico.send(bytes);
  pico.runUntil(() => pico.sent.length >= count, nanos);
  return pico.takeSent();
};

// --- what Linux's cdc_acm driver looks for --------------------------------------------------------

// Walks a configuration descriptor as the driver does and returns what it found, or throws.
function parseCdcAcm(bytes) {
  const need = (condition, message) => { if (!condition) throw new Failure(`configuration: ${message}`); };
  need(bytes[0] === 9 && bytes[1] === CONFIGURATION, 'not a configuration descriptor');
  need((bytes[2] | (bytes[3] << 8)) === bytes.length, `wTotalLength ${bytes[2] | (bytes[3] << 8)}, ${bytes.length} bytes came`);
  need(bytes[4] === 2 && bytes[5] === 1 && (bytes[7] & 0x80) !== 0, 'two interfaces, configuration 1, bmAttributes bit 7');
  const interfaces = [];
  let association = null;
  let current = null;
  for (let at = bytes[0]; at < bytes.length; at += bytes[at]) {
    const length = bytes[at];
    need(length >= 2 && at + length <= bytes.length, `a descriptor of ${length} bytes at ${at}`);
    const d = bytes.slice(at, at + length);
    if (d[1] === 11) association = { first: d[2], count: d[3], class: d[4], subclass: d[5], protocol: d[6] };
    if (d[1] === 4) {
      current = { number: d[2], alternate: d[3], endpointCount: d[4], class: d[5], subclass: d[6], protocol: d[7], functional: {}, endpoints: [] };
      interfaces.push(current);
    }
    if (d[1] === 0x24 && current) current.functional[d[2]] = d;
    if (d[1] === 5 && current)
      current.endpoints.push({ address: d[2], type: d[3] & 3, maxPacket: d[4] | (d[5] << 8), interval: d[6] });
  }
  need(association?.first === 0 && association.count === 2 && association.class === 2 && association.subclass === 2,
    'an interface association over interfaces 0 and 1, class CDC, subclass ACM');
  for (const i of interfaces) need(i.endpoints.length === i.endpointCount, `interface ${i.number}: bNumEndpoints ${i.endpointCount}`);
  const control = interfaces.find((i) => i.class === 2 && i.subclass === 2);
  need(control, 'no communications interface (class 2, subclass 2)');
  const { 0: header, 1: callManagement, 2: acm, 6: union } = control.functional;
  need(header?.length === 5 && (header[3] | (header[4] << 8)) >= 0x0110, 'the header functional descriptor');
  need(union?.length >= 5, 'no union functional descriptor');
  const data = interfaces.find((i) => i.number === union[4]);
  need(union[3] === control.number && data?.class === 0x0a, 'the union: the communications interface, then a CDC data interface');
  need(callManagement?.length === 5 && callManagement[4] === data.number, 'the call management descriptor names the data interface');
  need(acm?.length === 4 && (acm[3] & 0x02) !== 0, 'ACM capabilities: line coding and control line state');
  need(control.endpoints.length === 1 && control.endpoints[0].type === 3 && control.endpoints[0].address & 0x80,
    'the communications interface has one interrupt IN endpoint');
  const bulkIn = data.endpoints.find((e) => e.type === 2 && e.address & 0x80);
  const bulkOut = data.endpoints.find((e) => e.type === 2 && !(e.address & 0x80));
  need(data.endpoints.length === 2 && bulkIn && bulkOut, 'the data interface has a bulk IN and a bulk OUT endpoint');
  need(bulkIn.maxPacket === 64 && bulkOut.maxPacket === 64, 'bulk endpoints of 64 bytes');
  return { association, control, data, bulkIn, bulkOut, protocol: control.protocol };
}

// --- the tests ---------------------------------------------------------------------------------

const noBreaches = (host) => check(host.errors.length === 0, `the host saw: ${host.errors.join('; ')}`);

test('the emulator\'s own USB host (USBCDC) enumerates the serial port, and it answers', () => {
  const pico = new EmulatedPico({ uf2Path, bootRomPath });  // the emulator's chip: revision B1
  const cdc = new USBCDC(pico.mcu.usbCtrl);
  let connected = false;
  const received = [];
  cdc.onDeviceConnected = () => { connected = true; };
  cdc.onSerialData = (bytes) => received.push(...bytes);
  check(pico.runUntil(() => connected, 100 * MS), 'USBCDC never connected');
  const send = (bytes, count) => {
    received.length = 0;
    bytes.forEach((byte) => cdc.sendSerialByte(byte));
    pico.runUntil(() => received.length >= count, 50 * MS);
    return received.splice(0);
  };
  check(text(send([0x49], 15)) === IDENTIFICATION, 'no identification');
  const levels = randomLevels(11);
  pico.drive(levels, 500);
  const block0 = send(acquirePacket(...MANUAL, 1, 1), 1024);
  check(block0.length === 1024, `block 0: ${block0.length} bytes`);
  check(matchSignal(pico, levels, block0.map(stored)) !== null, 'block 0 is not the driven signal');
  check(send([0x43], 1)[0] === crc8(block0), 'checksum');
});

test('enumeration as Linux does it, and descriptors as its cdc_acm driver takes them', () => {
  const s = new UsbSession();
  const found = s.enumerate();
  const { device } = found;
  check(found.first.length === 18 && device.length === 18 && device[1] === DEVICE, `device descriptor of ${device.length} bytes`);
  check(hex(found.first) === hex(device), 'the device descriptor read at address 0 differs');
  const word = (at) => device[at] | (device[at + 1] << 8);
  check(word(8) === 0x2e8a && word(10) === 0x000a, `VID:PID ${word(8).toString(16)}:${word(10).toString(16)}`);
  check(device[4] === 0xef && device[5] === 2 && device[6] === 1, 'device class: composite with interface associations');
  check(device[7] === 64 && device[17] === 1, 'bMaxPacketSize0 64, one configuration');
  check(hex(found.languages) === hex([4, 3, 0x09, 0x04]), 'the string languages: English (US)');
  check(found.product === 'Korvex Pico', `product "${found.product}"`);
  check(found.manufacturer === 'Korvex', `manufacturer "${found.manufacturer}"`);
  check(found.serialNumber === SERIAL_NUMBER, `serial number "${found.serialNumber}", the flash's ID is ${SERIAL_NUMBER}`);
  const acm = parseCdcAcm(found.configuration);
  check(acm.protocol === 0, 'the communications interface speaks no AT commands, so modem managers leave it alone');
  // The flash's unique ID was read once, the right way.
  check(s.pico.flashCommands.filter((c) => c === 0x4b).length === 1, `flash commands: ${s.pico.flashCommands}`);
  check(s.pico.flashErrors.length === 0, `reading the flash's ID: ${s.pico.flashErrors.join('; ')}`);
  check(s.pico.flashReadable(), 'the SSI was not set up again for reading the flash');
  // Answers cut to the length asked for, and requests a full-speed serial port refuses.
  const cut = s.getDescriptor(CONFIGURATION, 0, 64);
  check(cut.status === 'ack' && cut.received.length === 64, `64 bytes of the configuration: ${cut.received.length}`);
  check(s.getDescriptor(DEVICE_QUALIFIER, 0, 10).status === 'stall', 'a device qualifier (full speed only: stall)');
  check(s.getDescriptor(STRING, 9, 255, ENGLISH_US).status === 'stall', 'string 9 (there is none: stall)');
  check(s.request({ requestType: 1, request: SET_INTERFACE, value: 1 }).status === 'stall', 'alternate setting 1');
  const status = s.request({ requestType: 0x80, request: GET_STATUS, length: 2 });
  check(status.status === 'ack' && hex(status.received) === '00 00', 'device status');
  const configuration = s.request({ requestType: 0x80, request: GET_CONFIGURATION, length: 1 });
  check(configuration.received[0] === 1, 'configuration 1 is chosen');
  check(s.request({ requestType: 0x40, request: 1 }).status === 'stall', 'a vendor request');
  check(text(s.exchange([0x49], 15)) === IDENTIFICATION, 'no identification after enumeration');
  noBreaches(s.host);
});

test('the protocol over USB with DTR and RTS low, no line coding, and a host reading 4 KB at a time', () => {
  // A read ends at a short packet or when full: bytes that end on a full packet need a
  // zero-length one after them, or they wait in the host.
  const s = new UsbSession({ readSize: 4096 });
  s.enumerate();
  check(text(s.exchange([0x49], 15)) === IDENTIFICATION, 'identification');
  const levels = randomLevels(77);
  s.pico.drive(levels, 5000);  // 200 kHz
  const pattern = 0x96;
  const block0 = s.exchange(acquirePacket(...compare(pattern), 2, 3), 1024, 400 * MS);
  check(block0.length === 1024, `block 0: ${block0.length} bytes`);
  const device = [...block0];
  for (let block = 1; block < 4; block++) {
    const answer = s.exchange([block], 1024, 50 * MS);
    check(answer.length === 1024, `block ${block}: ${answer.length} bytes`);
    device.push(...answer);
  }
  const samples = device.map(stored);
  check(samples[0] === pattern, `first sample ${samples[0].toString(16)}`);
  check(matchSignal(s.pico, levels, samples) !== null, 'the blocks are not the driven signal');
  check(s.exchange([0x43], 1)[0] === crc8(device), 'checksum');
  // Once every byte is done a block goes in full packets: only a zero-length one ends the read.
  const before = s.host.zeroLengthPackets;
  check(hex(s.exchange([2], 1024)) === hex(device.slice(2048)), 'block 2 again');
  check(s.host.zeroLengthPackets === before + 1, 'no zero-length packet closed a block of full packets');
  noBreaches(s.host);
});

test('any bit rate is taken; only a port closed at 1200 bit/s restarts into the USB boot loader', () => {
  const s = new UsbSession();
  s.enumerate();
  const coding = (rate) => [rate & 0xff, (rate >> 8) & 0xff, (rate >> 16) & 0xff, rate >>> 24, 0, 0, 8];
  for (const rate of [38400, 9600, 115200, 1201, 3_000_000]) {
    check(s.classRequest(SET_LINE_CODING, 0, { data: coding(rate) }).status === 'ack', `SET_LINE_CODING ${rate}`);
    const got = s.classRequest(GET_LINE_CODING, 0, { length: 7 });
    check(hex(got.received) === hex(coding(rate)), `GET_LINE_CODING after ${rate}: ${hex(got.received)}`);
    check(s.classRequest(SET_CONTROL_LINE_STATE, 3).status === 'ack', 'DTR and RTS up');
    check(s.classRequest(SET_CONTROL_LINE_STATE, 0).status === 'ack', 'DTR and RTS down');
    s.pico.run(2 * MS);
    check(s.pico.usbBoot === null, `a DTR drop at ${rate} bit/s restarted into the boot loader`);
    check(text(s.exchange([0x49], 15)) === IDENTIFICATION, `no identification at ${rate} bit/s`);
  }
  // As Linux closes a port it opened at 1200 bit/s: DTR went up on opening, the line coding
  // came, and closing drops DTR.
  s.classRequest(SET_CONTROL_LINE_STATE, 3);
  check(s.classRequest(SET_LINE_CODING, 0, { data: coding(1200) }).status === 'ack', 'SET_LINE_CODING 1200');
  s.pico.run(2 * MS);
  check(s.pico.usbBoot === null, 'the boot loader came before DTR dropped');
  const drop = s.classRequest(SET_CONTROL_LINE_STATE, 0);
  check(drop.status === 'ack', `the DTR drop ended in ${drop.status}: the host must have its answer first`);
  s.pico.runUntil(() => s.pico.usbBoot !== null, 5 * MS);
  const call = s.pico.usbBoot;
  check(call !== null, 'the boot ROM\'s reset_usb_boot was not called');
  check(call?.r0 === 0 && call?.r1 === 0, `reset_usb_boot(${call?.r0}, ${call?.r1}): no activity pin, no interface disabled`);
  noBreaches(s.host);
});

test('a host that does not read holds up only the USB client: the UART client is served meanwhile', () => {
  const s = new UsbSession();
  s.enumerate();
  s.host.reading = false;
  check(s.exchange([0x49], 1, 5 * MS).length === 0, 'bytes came to a host that does not read');
  const { pico } = s;
  check(text(uartExchange(pico, [0x49], 15)) === IDENTIFICATION, 'no identification on the UART');
  const levels = randomLevels(3);
  pico.drive(levels, 500);
  const block0 = uartExchange(pico, acquirePacket(...MANUAL, 1, 2), 1024, 100 * MS);
  const device = [...block0, ...uartExchange(pico, [1], 1024, 100 * MS)];
  check(device.length === 2048 && matchSignal(pico, levels, device.map(stored)) !== null, 'the UART capture');
  check(uartExchange(pico, [0x43], 1)[0] === crc8(device), 'the UART checksum');
  s.host.reading = true;
  const late = [];
  pico.runUntil(() => late.push(...s.host.take()) >= 15, 20 * MS);
  check(text(late) === IDENTIFICATION, `the held-up identification came as "${text(late)}"`);
  noBreaches(s.host);
});

test('both links at once: an answer goes back where its command came from, one acquisition at a time', () => {
  const s = new UsbSession();
  s.enumerate();
  const { pico } = s;
  pico.drive(() => 0x00, 500);
  // The USB client waits for a pattern; an identification on the UART does not end its wait.
  check(s.exchange(acquirePacket(...compare(0xff), 1, 1), 1, 5 * MS).length === 0, 'triggered on nothing');
  check(text(uartExchange(pico, [0x49], 15)) === IDENTIFICATION, 'no identification on the UART');
  check(s.host.take().length === 0, 'the UART\'s identification went to USB too');
  pico.drive(() => 0xff, 500);
  const usbBlock = [];
  pico.runUntil(() => usbBlock.push(...s.host.take()) >= 1024, 20 * MS);
  check(usbBlock.length === 1024 && usbBlock.every((b) => b === 0xff), 'the USB client\'s capture did not come');
  check(pico.takeSent().length === 0, 'the USB client\'s capture went to the UART too');
  // The UART client takes the sampler over: the USB client's capture is no longer served.
  const levels = randomLevels(9);
  pico.drive(levels, 5000);
  const uartBlock = uartExchange(pico, acquirePacket(...MANUAL, 2, 2), 1024, 100 * MS);
  check(uartBlock.length === 1024, `the UART capture: ${uartBlock.length} bytes`);
  check(s.exchange([1], 1, 10 * MS).length === 0 && s.exchange([0x43], 1, 10 * MS).length === 0,
    'the USB client got blocks or a checksum of a capture that was no longer its own');
  const device = [...uartBlock, ...uartExchange(pico, [1], 1024)];
  check(matchSignal(pico, levels, device.map(stored)) !== null, 'the UART capture is not the driven signal');
  check(uartExchange(pico, [0x43], 1)[0] === crc8(device), 'the UART checksum');
  noBreaches(s.host);
});

test('a host that leaves out status stages, resets the bus in mid-block or clears a halt still gets answers', () => {
  const s = new UsbSession();
  s.enumerate();
  // Transfers whose status stage never comes, each followed by a new SETUP.
  const skipped = s.request(
    { requestType: 0x80, request: GET_DESCRIPTOR, value: CONFIGURATION << 8, length: 255 }, { skipStatus: true });
  check(skipped.received.length === 75, `the configuration without status stage: ${skipped.received.length} bytes`);
  s.request({ requestType: 0x21, request: SET_LINE_CODING, length: 7 }, { data: [0, 0x96, 0, 0, 0, 0, 8], skipStatus: true });
  const device = s.getDescriptor(DEVICE, 0, 18);
  check(device.status === 'ack' && device.received.length === 18, 'the device descriptor after abandoned transfers');
  // A bus reset in the middle of a block: the host enumerates again and the protocol goes on.
  s.pico.drive(randomLevels(4), 500);
  s.host.take();
  s.host.write(acquirePacket(...MANUAL, 1, 1));
  s.pico.runUntil(() => s.host.received.length > 0, 20 * MS);
  const beforeReset = s.host.take().length;
  check(beforeReset > 0 && beforeReset < 1024, `${beforeReset} bytes before the reset`);
  s.host.resetBus();
  s.enumerate(9);
  s.pico.run(5 * MS);
  check(s.host.take().length === 0, 'the rest of the block went on after the bus reset');
  check(text(s.exchange([0x49], 15)) === IDENTIFICATION, 'no identification after the bus reset');
  // CLEAR_FEATURE(ENDPOINT_HALT) starts an endpoint's data toggle again at DATA0, whether its
  // buffer is with the controller or not: cleared twice in a row, and with a packet waiting.
  const clearHalt = (endpoint) => check(
    s.request({ requestType: 2, request: CLEAR_FEATURE, value: 0, index: endpoint }).status === 'ack',
    `CLEAR_FEATURE(ENDPOINT_HALT) on ${endpoint.toString(16)}`);
  clearHalt(0x02);
  clearHalt(0x02);
  s.host.reading = false;
  s.host.write([0x49]);
  s.pico.run(2 * MS);  // the identification waits in the IN buffer
  clearHalt(0x82);
  clearHalt(0x82);
  s.host.reading = true;
  const waited = [];
  s.pico.runUntil(() => waited.push(...s.host.take()) >= 15, 10 * MS);
  check(text(waited) === IDENTIFICATION, `the identification that waited came as "${text(waited)}"`);
  const levels = randomLevels(21);
  s.pico.drive(levels, 500);
  const block0 = s.exchange(acquirePacket(...MANUAL, 1, 1), 1024);
  check(matchSignal(s.pico, levels, block0.map(stored)) !== null, 'no capture after clearing the halts');
  noBreaches(s.host);
});

runTests();
