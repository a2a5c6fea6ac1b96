/* The vector table and the reset handler: copies the initialised data from flash to SRAM,
   clears the zero-initialised data and calls main, which never returns. Every other exception
   restarts the chip. */
    .syntax unified
    .cpu cortex-m0plus
    .thumb

    .section .vectors, "a"
    .align 2
    .global vector_table
vector_table:
    .word __stack_top
    .word reset_handler
    .word fault_handler        /* NMI */
    .word fault_handler        /* HardFault */
    .rept 12
    .word fault_handler        /* the remaining system exceptions; no interrupts are used */
    .endr

    .section .text.reset, "ax"
    .global reset_handler
    .type reset_handler, %function
    .thumb_func
reset_handler:
    ldr r0, =__data_load
    ldr r1, =__data_start
    ldr r2, =__data_end
1:  cmp r1, r2
    bhs 2f
    ldmia r0!, {r3}
    stmia r1!, {r3}
    b 1b
2:  ldr r1, =__bss_start
    ldr r2, =__bss_end
    movs r3, #0
3:  cmp r1, r2
    bhs 4f
    stmia r1!, {r3}
    b 3b
4:  bl main
5:  b 5b

/* A fault restarts the chip through the watchdog, so that the analyser comes back by itself
   instead of hanging until it is unplugged. The watchdog resets every power domain but the two
   oscillators, which keep running; the way there uses no stack, which may be what went wrong. */
    .equ PSM_WDSEL,              0x40010008
    .equ PSM_WDSEL_ALL_BUT_OSCILLATORS, 0x1fffc    /* every bit but ROSC (0) and XOSC (1) */
    .equ WATCHDOG_CTRL,          0x40058000
    .global restart_through_watchdog
    .type restart_through_watchdog, %function
    .thumb_func
fault_handler:
restart_through_watchdog:
    ldr r0, =PSM_WDSEL
    ldr r1, =PSM_WDSEL_ALL_BUT_OSCILLATORS
    str r1, [r0]
    ldr r0, =WATCHDOG_CTRL
    movs r1, #1
    lsls r1, r1, #31                           /* TRIGGER */
    str r1, [r0]
6:  b 6b
    .ltorg
