// int21(DosRegs* regs): the struct's address comes in %eax (-mregparm=3).
// The field offsets are those of struct DosRegs, asserted in dosint.h.
    .code16gcc
    .section .text.int21,"ax",@progbits
    .globl int21
int21:
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    pushl %eax              // the struct, for after the call
    movl %eax, %ebp
    pushfw                  // the program's own flags, IF as it was,
    popw %ax
    orw 14(%ebp), %ax       // with the preset carry flag added
    pushw %ax
    popfw
    movw 0(%ebp), %ax
    movw 2(%ebp), %bx
    movw 4(%ebp), %cx
    movw 6(%ebp), %dx
    movw 8(%ebp), %si
    movw 10(%ebp), %di
    int $0x21
    movzwl %sp, %esp
    xchgl %ebp, (%esp)      // the struct back; DOS's BP on the stack
    pushfw
    popw 14(%ebp)
    movw %ax, 0(%ebp)
    movw %bx, 2(%ebp)
    movw %cx, 4(%ebp)
    movw %dx, 6(%ebp)
    movw %si, 8(%ebp)
    movw %di, 10(%ebp)
    movw %es, 12(%ebp)
    pushw %ds
    popw %es
    cld
    popl %eax               // DOS's BP
    popl %ebp
    popl %edi
    popl %esi
    popl %ebx
    retl

    .section .note.GNU-stack,"",@progbits
