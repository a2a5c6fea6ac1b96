/* Second stage of the RP2040's boot. The boot ROM copies these 256 bytes (252 of code and data,
   then their CRC-32) from the start of flash to the top of SRAM and runs them. They set the
   flash interface to plain serial reads (command 03h), the slowest but most widely supported
   form, which maps the whole flash into the address space; then they hand over to the
   program's vector table right behind them. */
    .syntax unified
    .cpu cortex-m0plus
    .thumb
    .section .boot2, "ax"

    .equ SSI_BASE,        0x18000000
    .equ SSI_CTRLR0,      0x00
    .equ SSI_CTRLR1,      0x04
    .equ SSI_SSIENR,      0x08
    .equ SSI_BAUDR,       0x14
    .equ SSI_SPI_CTRLR0,  0xf4
    .equ PPB_VTOR,        0xe000ed08
    .equ VECTORS,         0x10000100

    .global boot2_entry
    .type boot2_entry, %function
    .thumb_func
boot2_entry:
    ldr r3, =SSI_BASE
    movs r0, #0
    str r0, [r3, #SSI_SSIENR]      /* the interface is changed only while disabled */
    movs r0, #4
    str r0, [r3, #SSI_BAUDR]       /* flash clock = clk_sys / 4 */
    ldr r0, ctrlr0                 /* PC-relative: the code runs from SRAM, not from here */
    str r0, [r3, #SSI_CTRLR0]
    ldr r0, spi_ctrlr0
    ldr r1, =SSI_SPI_CTRLR0
    str r0, [r3, r1]
    movs r0, #0
    str r0, [r3, #SSI_CTRLR1]      /* one 32-bit data frame per read */
    movs r0, #1
    str r0, [r3, #SSI_SSIENR]

    ldr r0, =VECTORS
    ldr r1, =PPB_VTOR
    str r0, [r1]
    ldmia r0, {r0, r1}             /* initial stack pointer, reset handler */
    msr msp, r0
    bx r1

    .align 2
/* CTRLR0: 32-bit frames (DFS_32 = 31 at bit 16), standard SPI, EEPROM read mode (TMOD = 3). */
ctrlr0:     .word (31 << 16) | (3 << 8)
/* SPI_CTRLR0: read command 03h (XIP_CMD at bit 24), 8-bit instruction (INST_L = 2 at bit 8),
   24-bit address (ADDR_L = 6 at bit 2), no wait cycles, command and address in serial. */
spi_ctrlr0: .word (0x03 << 24) | (2 << 8) | (6 << 2)
    .ltorg
