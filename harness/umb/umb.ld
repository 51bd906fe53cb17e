/* A device driver: one flat image from offset 0, the device header first. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)

ENTRY(header)

SECTIONS
{
    . = 0;
    .text : { *(.text) }
    /DISCARD/ : { *(.data) *(.bss) *(.note*) *(.comment) }
}
