/* The vector table and the reset handler: copies the initialised data from flash to SRAM,
   clears the zero-initialised data and calls main, which never returns. */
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

    .type fault_handler, %function
    .thumb_func
fault_handler:
    b fault_handler
    .ltorg
