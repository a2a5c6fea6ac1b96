// What the client sends and what it makes of the device's bytes, written out here on its own so
// that the tests do not take the firmware's word for anything: the acquire packet, the CRC-8,
// the reordering of the device's bit pairs, and the driven signal that the stored samples must
// be.

// The acquire packet: 0x41, the trigger mode and its two bytes, the rate and size codes, and
// their sum as the check byte.
export function acquirePacket(mode, first, second, rateCode, sizeCode) {
  const body = [mode, first, second, rateCode, sizeCode];
  return [0x41, ...body, body.reduce((a, b) => a + b, 0) & 0xff];
}
// Trigger modes with their two bytes: Manual, and Auto CMP on a pattern as the client stores it.
export const MANUAL = [1, 0xff, 0xff];
export const compare = (storedPattern) => [2, 0xff, stored(storedPattern)];  // stored() is its own inverse

// CRC-8/MAXIM: reflected polynomial 0x8C, initial value 0, no final XOR.
export function crc8(bytes) {
  let crc = 0;
  for (let byte of bytes) {
    for (let bit = 0; bit < 8; bit++) {
      const mix = (crc ^ byte) & 1;
      crc >>= 1;
      if (mix) crc ^= 0x8c;
      byte >>= 1;
    }
  }
  return crc;
}

// The client's reordering of a device byte: the four bit pairs change places end for end.
export const stored = (d) => ((d & 0x03) << 6) | ((d & 0x0c) << 2) | ((d & 0x30) >> 2) | ((d & 0xc0) >> 6);

// What the client must store for pin levels (bit k = GPIO(2 + k)): channel 1 = GPIO2 in bit 7.
export function storedFromPins(pins) {
  let result = 0;
  for (let k = 0; k < 8; k++) if (pins & (1 << k)) result |= 0x80 >> k;
  return result;
}

// A pseudo-random level sequence, the same for every n whenever asked.
export function randomLevels(seed) {
  return (n) => {
    let x = (Math.imul(n, 0x9e3779b1) + seed) >>> 0;
    x ^= x >>> 15;
    x = Math.imul(x, 0x2c1b3c6d) >>> 0;
    x ^= x >>> 12;
    x = Math.imul(x, 0x297a2d39) >>> 0;
    return (x ^ (x >>> 15)) & 0xff;
  };
}

// The signal period of the first stored sample when all of `samples` are the signal `levels`
// that `pico` drove, sampled once a period from there on; null otherwise. The search starts where
// the sampler started.
export function matchSignal(pico, levels, samples) {
  const first = pico.signalIndexAt(pico.samplerStartedAt);
  const last = pico.signalIndexAt(pico.nanos);
  for (let n0 = Math.max(0, first - 2); n0 <= last; n0++) {
    let i = 0;
    while (i < samples.length && samples[i] === storedFromPins(levels(n0 + i))) i++;
    if (i === samples.length) return n0;
  }
  return null;
}
