// Entry of the .COM image. DOS starts it with CS = DS = ES = SS = the PSP
// and defines only SP; .bss holds whatever lay in memory.
#include "common/oldcpuexit.h"
#include "texts/startup.h"

    .section .text.start,"ax",@progbits
    .globl _start

// The compiled code uses 32-bit registers, which hang an older processor:
// up to the jump to it, 8086 code only. FLAGS bits 12-15 stay set on an
// 8086 or 80186 and stay clear on a 286 in real mode; a 386 takes 0111b
// there. For the three instructions of the test every other flag is clear,
// interrupts included.
    .code16
    .arch i8086
_start:
    pushf                   // the flags as they came, put back below
    movw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    popf
    decb %ah                // 386: 6Fh; 8086, 80186: EFh; 286: FFh
    cmpb $0x6f, %ah
    ja cpu_refused

    .code16gcc
    .arch generic32         // "i386" is a macro of the preprocessor
cpu_ok:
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

// One line on the error stream, the exit code of its own; nothing else of
// the program has run, and nothing but its own stack has been written.
    .code16
    .arch i8086
cpu_refused:
    movb $0x40, %ah
    movw $2, %bx
    movw $cpu_text_end - cpu_text, %cx
    movw $cpu_text, %dx
    int $0x21
    movw $(0x4c00 | EXIT_OLD_PROCESSOR), %ax
    int $0x21
cpu_text:
    .ascii STARTUP_OLD_PROCESSOR
cpu_text_end:

    .section .note.GNU-stack,"",@progbits
