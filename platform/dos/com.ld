/* A .COM program: code, data, bss and stack in one 64 KB segment from 0100h.
   The asserts keep every near address of the program below 10000h, so that
   no offset the compiled code forms can leave the segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 8192;

SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    . += STACK_BYTES;
    __stack_top = .;
    __bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .comment .note .note.* .got .got.plt .rel.* .dynamic) }
}

ASSERT(__bss_end <= 0xFFF0, "code, data, bss and stack do not fit in one 64 KB segment")
ASSERT(__image_end - 0x100 <= 0xFE00, "the .COM image is larger than DOS loads")
