// BRKHOOK.COM: stays resident with INT 23h (Ctrl-Break) and INT 24h
// (critical error) hooked, passing both on to the handlers it found. Loaded
// with INSTALL= before the shell starts, it is the resident program whose
// block DOS records as the primary shell's handlers at PSP:0Eh and 12h: the
// root walk must take it for no shell. It says so on the screen, with its
// PSP and the parent DOS recorded there (PSP:16h), in hex:
//
//     BRKHOOK: PSP 0301 PARENT 0060
//
// 8086 code.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    jmp install

oldInt23:
    .word 0, 0
oldInt24:
    .word 0, 0

int23Hook:
    ljmp *%cs:oldInt23
int24Hook:
    ljmp *%cs:oldInt24

// Everything from here on is given back when the program stays resident.
install:
    mov $said, %dx
    mov $0x09, %ah
    int $0x21
    mov %cs, %ax
    call writeHex
    mov $parentSaid, %dx
    mov $0x09, %ah
    int $0x21
    mov 0x16, %ax
    call writeHex
    mov $lineEnd, %dx
    mov $0x09, %ah
    int $0x21

    mov $0x3523, %ax
    int $0x21
    mov %bx, oldInt23
    mov %es, oldInt23 + 2
    mov $0x3524, %ax
    int $0x21
    mov %bx, oldInt24
    mov %es, oldInt24 + 2
    mov $0x2523, %ax
    mov $int23Hook, %dx
    int $0x21
    mov $0x2524, %ax
    mov $int24Hook, %dx
    int $0x21
    // DOS puts INT 23h and 24h back as the ending program's PSP records
    // them, also for one that stays resident: record the hooks there.
    movw $int23Hook, 0x0e
    mov %cs, 0x10
    movw $int24Hook, 0x12
    mov %cs, 0x14
    mov $((install - _start + 0x100 + 15) / 16), %dx
    mov $0x3100, %ax
    int $0x21

said:
    .ascii "BRKHOOK: PSP $"
parentSaid:
    .ascii " PARENT $"
lineEnd:
    .ascii "\r\n$"

// Writes AX as four hex digits.
writeHex:
    mov %ax, %bx
    mov $4, %ch
1:  mov $4, %cl
    rol %cl, %bx
    mov %bl, %dl
    and $0x0f, %dl
    add $'0', %dl
    cmp $'9', %dl
    jbe 2f
    add $7, %dl
2:  mov $0x02, %ah
    int $0x21
    dec %ch
    jnz 1b
    ret

    .section .note.GNU-stack,"",@progbits
