// SCREEN98.COM: the NEC PC-98's text screen for the session runner, which
// reads its character codes itself: writes the 80x25 character words of
// text memory (A000:0000) and then their attribute words (A200:0000) to
// standard output, 4000 bytes each, as they stand. 8086 code, as
// SCREEN8.COM, so that it also runs where the programs refuse the
// processor.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    mov $0xa000, %ax        // the characters
    call write
    mov $0xa200, %ax        // the attributes
    call write
    mov $0x4c00, %ax
    int $0x21

// Writes the 4000 bytes at ax:0000 to standard output.
write:
    push %ds
    mov %ax, %ds
    xor %dx, %dx
    mov $4000, %cx
    mov $1, %bx
    mov $0x40, %ah
    int $0x21
    pop %ds
    ret

    .section .note.GNU-stack,"",@progbits
