// Entry of the .COM image. DOS starts it with CS = DS = ES = SS = the PSP
// and defines only SP; .bss holds whatever lay in memory.
    .code16gcc
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movzwl %sp, %esp        // the compiler addresses the stack through ESP
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll runProgram        // the exit code comes back in AL
    movb $0x4c, %ah
    int $0x21

    .section .note.GNU-stack,"",@progbits
