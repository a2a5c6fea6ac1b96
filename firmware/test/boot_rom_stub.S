/* A stand-in for the RP2040's boot ROM in the emulator, which does not ship the real one: like
   the ROM, it copies the second-stage boot loader (the first 256 bytes of flash) to the top of
   SRAM and runs it there. Flash needs no set-up in the emulator. Like the ROM it has a table of
   functions, found through the pointers at 0x14 and 0x18; its one function, reset_usb_boot,
   stops at a breakpoint (BKPT 0x55, "U") where the real one restarts the chip as its USB drive,
   so that the tests see the call and its arguments in r0 and r1. */
    .syntax unified
    .cpu cortex-m0plus
    .thumb
    .section .text
    .word 0x20042000           /* initial stack pointer */
    .word rom_reset + 1
    .org 0x10
    .byte 'M', 'u', 0x01       /* the ROM's magic */
    .byte 1                    /* version */
    .hword function_table      /* 0x14 */
    .hword 0                   /* 0x16: no data table */
    .hword table_lookup + 1    /* 0x18 */

    .global rom_reset
    .thumb_func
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

/* void *table_lookup(const uint16_t *table, uint32_t code): the function of that code, or 0. */
    .thumb_func
table_lookup:
2:  ldrh r2, [r0]
    cmp r2, #0
    beq 3f
    cmp r2, r1
    beq 4f
    adds r0, #4
    b 2b
3:  movs r0, #0
    bx lr
4:  ldrh r0, [r0, #2]
    bx lr

    .thumb_func
reset_usb_boot:
    bkpt #0x55
    b reset_usb_boot
    .ltorg

    .align 1
function_table:
    .hword 'U' | 'B' << 8, reset_usb_boot + 1
    .hword 0
