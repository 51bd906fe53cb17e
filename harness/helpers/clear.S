// CLEAR.COM: clears the text screen through the video BIOS (INT 10h) and
// puts the cursor at the top left, as CLS does. DOSBox-X under Node only:
// its shell's CLS clears through the console device, which calls the video
// BIOS from inside DOS, and a pause of the emulator in that nested call
// now and then crashed it; a program's own INT 10h is no nested call.
// 8086 code, as STAMP.COM.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    mov $0x0600, %ax        // scroll the whole window up: blank it
    mov $0x07, %bh          // grey on black
    xor %cx, %cx            // row 0, column 0
    mov $0x184f, %dx        // row 24, column 79
    int $0x10
    mov $0x02, %ah          // cursor to row 0, column 0 of page 0
    xor %bh, %bh
    xor %dx, %dx
    int $0x10
    mov $0x4c00, %ax
    int $0x21

    .section .note.GNU-stack,"",@progbits
