/* A stand-in for the RP2040's boot ROM in the emulator, which does not ship the real one: like
   the ROM, it copies the second-stage boot loader (the first 256 bytes of flash) to the top of
   SRAM and runs it there. Flash needs no set-up in the emulator. */
    .syntax unified
    .cpu cortex-m0plus
    .thumb
    .section .text
    .word 0x20042000           /* initial stack pointer */
    .word rom_reset + 1
    .global rom_reset
rom_reset:
    ldr r0, =0x10000000
    ldr r1, =0x20041f00
    movs r2, #64
1:  ldmia r0!, {r3}
    stmia r1!, {r3}
    subs r2, #1
    bne 1b
    ldr r0, =0x20041f01
    bx r0
    .ltorg
