// EMPTY.COM: exits at once with code 0. What any program costs to start
// and end; the runs of the two programs are measured against it.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movw $0x4c00, %ax
    int $0x21

    .section .note.GNU-stack,"",@progbits
