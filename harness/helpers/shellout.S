// SHELLOUT.COM: starts a program as a file manager's or an editor's "DOS
// shell" command does. It hooks INT 23h (Ctrl-Break) and INT 24h (critical
// error) with handlers in its own block, which pass each call on to the
// handler they found; gives back the memory past its own few hundred bytes
// (INT 21h 4Ah); runs the program with EXEC (INT 21h 4B00h), which gets a
// copy of SHELLOUT's environment; then puts both vectors back.
//
//     SHELLOUT [/24] PROGRAM [TAIL]
//     SHELLOUT A:\COMMAND.COM /E:128 /C T3.BAT
//
// PROGRAM is a full file name (EXEC searches no PATH); TAIL, from the blank
// after it, is the program's command tail as it stands. /24 hooks INT 24h
// only. DOS copies the vectors in force at the EXEC into the new PSP at 0Eh
// and 12h, so a shell started this way records SHELLOUT's handlers there,
// and SHELLOUT's own PSP:16h names whoever started SHELLOUT.
//
// Exit code: the program's own (INT 21h 4Dh). 255 when SHELLOUT ran
// nothing: no program named (a usage line on the error stream), or DOS
// refused the shrink or the EXEC ("SHELLOUT: DOS error NN", the error code
// in decimal, on the error stream).
//
// 8086 code.
    .code16
    .arch i8086
    .text
    .globl _start

// Past the image, inside the block kept: the program's name, its command
// tail (a length byte, the text and a CR), and the stack.
    .set programName, imageEnd
    .set childTail, imageEnd + 128
    .set stackTop, imageEnd + 256 + 512
    .set keptParagraphs, (imageEnd - _start + 0x100 + 256 + 512 + 15) / 16

_start:
    mov $stackTop, %sp
    cld
    // The tail ends with a CR at 81h plus its length; put one there in
    // case a DOS left another byte.
    mov 0x80, %bl
    xor %bh, %bh
    movb $0x0d, 0x81(%bx)
    mov $0x81, %si
    call skipBlanks
    cmpw $0x322f, (%si)     // "/2"
    jne name
    cmpb $'4', 2(%si)
    jne name
    cmpb $' ', 3(%si)       // a blank, a tab or the CR ends the switch
    ja name
    incb criticalOnly
    add $3, %si
    call skipBlanks

name:
    mov $programName, %di
1:  lodsb
    cmp $' ', %al
    jbe 2f
    stosb
    jmp 1b
2:  dec %si                 // back to the blank or CR after the name
    cmp $programName, %di
    je usage
    movb $0, (%di)

    mov $childTail + 1, %di
3:  lodsb
    stosb
    cmp $0x0d, %al
    jne 3b
    mov %di, %ax
    sub $childTail + 2, %ax // the CR is no part of the length
    mov %al, childTail

    mov $keptParagraphs, %bx
    mov $0x4a, %ah          // ES is the PSP
    int $0x21
    jc dosError

    mov $0x3524, %ax
    int $0x21
    mov %bx, oldInt24
    mov %es, oldInt24 + 2
    mov $0x2524, %ax
    mov $int24Hook, %dx
    int $0x21
    cmpb $0, criticalOnly
    jne 4f
    mov $0x3523, %ax
    int $0x21
    mov %bx, oldInt23
    mov %es, oldInt23 + 2
    mov $0x2523, %ax
    mov $int23Hook, %dx
    int $0x21
4:  push %cs
    pop %es

    mov %cs, execTailSegment
    mov %cs, execFcb1Segment
    mov %cs, execFcb2Segment
    mov %sp, savedSp
    mov $programName, %dx
    mov $execBlock, %bx
    mov $0x4b00, %ax
    int $0x21
    // DOS 2 keeps no register but CS and IP across EXEC; MOV keeps the
    // flags, so the carry still tells how it went.
    mov %cs, %bx
    mov %bx, %ss
    mov %cs:savedSp, %sp
    mov %bx, %ds
    mov %bx, %es
    pushf
    push %ax

    lds oldInt24, %dx
    mov $0x2524, %ax
    int $0x21
    push %cs
    pop %ds
    cmpb $0, criticalOnly
    jne 5f
    lds oldInt23, %dx
    mov $0x2523, %ax
    int $0x21
    push %cs
    pop %ds
5:  pop %ax
    popf
    jc dosError
    mov $0x4d, %ah
    int $0x21
    mov $0x4c, %ah
    int $0x21

// AX: a DOS error code, said on the error stream; ends with 255.
dosError:
    aam                     // AH the tens, AL the ones
    add $0x3030, %ax
    xchg %al, %ah
    mov %ax, errorDigits
    mov $errorSaid, %dx
    mov $errorSaidEnd - errorSaid, %cx
    jmp fail
usage:
    mov $usageSaid, %dx
    mov $usageSaidEnd - usageSaid, %cx
fail:
    mov $2, %bx
    mov $0x40, %ah
    int $0x21
    mov $0x4cff, %ax
    int $0x21

// Moves SI past blanks and tabs.
skipBlanks:
    lodsb
    cmp $' ', %al
    je skipBlanks
    cmp $'\t', %al
    je skipBlanks
    dec %si
    ret

int23Hook:
    ljmp *%cs:oldInt23
int24Hook:
    ljmp *%cs:oldInt24

oldInt23:
    .word 0, 0
oldInt24:
    .word 0, 0
criticalOnly:
    .byte 0
savedSp:
    .word 0
// EXEC's parameter block: environment 0 (a copy of SHELLOUT's), the tail,
// and two blank FCBs, which no shell reads.
execBlock:
    .word 0
    .word childTail
execTailSegment:
    .word 0
    .word blankFcb
execFcb1Segment:
    .word 0
    .word blankFcb
execFcb2Segment:
    .word 0
blankFcb:
    .byte 0
    .ascii "           "
    .fill 25, 1, 0

usageSaid:
    .ascii "usage: SHELLOUT [/24] PROGRAM [TAIL]\r\n"
usageSaidEnd:
errorSaid:
    .ascii "SHELLOUT: DOS error "
errorDigits:
    .ascii "00\r\n"
errorSaidEnd:
    .balign 2
imageEnd:

    .section .note.GNU-stack,"",@progbits
