// STAMP.COM: stays resident and, whenever a program ends through INT 21h
// (AH 4Ch or 00h), first sets the date of its five standard handles with
// AX 5701h. DOSBox-X under Node only: when a program ends with its standard
// output redirected to a file, DOSBox-X dates the written file by calling
// INT 21h from inside INT 21h, and a pause of the emulator in that nested
// call now and then crashed it (RuntimeError in DOS_CloseFile). A file
// whose date was set is closed without that call. 8086 code, so that it
// also runs where the programs refuse the processor; the session loads it
// before anything else.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    jmp install

oldInt21:
    .word 0, 0

int21Hook:
    cmpb $0x4c, %ah
    je 1f
    cmpb $0x00, %ah
    jne 3f
1:  push %ax
    push %bx
    push %cx
    push %dx
    mov $4, %bx             // handles 4 down to 0; devices ignore the date
2:  mov $0x5701, %ax
    xor %cx, %cx            // 00:00:00
    mov $0x21, %dx          // 1 January 1980
    pushf
    lcall *%cs:oldInt21
    dec %bx
    jns 2b
    pop %dx
    pop %cx
    pop %bx
    pop %ax
3:  ljmp *%cs:oldInt21

// Everything from here on is given back when the program stays resident.
install:
    mov $0x3521, %ax
    int $0x21
    mov %bx, oldInt21
    mov %es, oldInt21 + 2
    mov $0x2521, %ax
    mov $int21Hook, %dx
    int $0x21
    mov $((install - _start + 0x100 + 15) / 16), %dx
    mov $0x3100, %ax
    int $0x21

    .section .note.GNU-stack,"",@progbits
