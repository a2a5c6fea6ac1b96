/* Flash from 0x10000000: the 256-byte second-stage boot loader, then the vector table and the
   program. SRAM: data, zero-initialised data (the sample buffer), then the stack at the top of
   the striped 256 KB. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x10000000, LENGTH = 2048K
  RAM  (rwx) : ORIGIN = 0x20000000, LENGTH = 256K
}

ENTRY(reset_handler)

SECTIONS
{
  .boot2 : { KEEP(*(.boot2)) . = ORIGIN(FLASH) + 252; } > FLASH
  .boot2_crc : { LONG(0) } > FLASH  /* filled in by the CRC tool after linking */

  .text ORIGIN(FLASH) + 256 :
  {
    KEEP(*(.vectors))
    *(.text.reset)
    *(.text*)
    *(.rodata*)
    . = ALIGN(4);
    /* Nothing runs static constructors: an object that needed one would start uninitialised. */
    __init_array_start = .;
    KEEP(*(.preinit_array*)) KEEP(*(.init_array*)) KEEP(*(.ctors*))
    __init_array_end = .;
  } > FLASH
  ASSERT(__init_array_end == __init_array_start,
         "static constructors are never run: give the object a constant initialiser")

  .data : ALIGN(4)
  {
    __data_start = .;
    *(.ram_text*)  /* code that runs while the flash cannot be read */
    *(.data*)
    . = ALIGN(4);
    __data_end = .;
  } > RAM AT > FLASH
  __data_load = LOADADDR(.data);

  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > RAM

  __stack_top = ORIGIN(RAM) + LENGTH(RAM);

  /* main never returns, so no destructor of a static object ever runs. */
  /DISCARD/ : { *(.ARM.exidx*) *(.ARM.extab*) *(.fini_array*) *(.dtors*) }
}
