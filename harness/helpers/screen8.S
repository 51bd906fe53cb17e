// SCREEN8.COM: SCREEN.COM in 8086 code, for a session on a processor older
// than the 80386, where the helpers built on the runtime refuse to run:
// writes the 80x25 text screen to standard output, row by row, trailing
// blanks dropped, each row ended by CR LF; blank rows at the bottom are
// left out.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    cld
    mov $0xb800, %ax
    mov %ax, %es
    mov $25, %bp            // the rows to write: up to the last one not blank
rows:
    mov %bp, %ax
    dec %ax
    js write
    call rowLength
    test %cx, %cx
    jnz write
    dec %bp
    jmp rows
write:
    xor %ax, %ax            // the row
next:
    cmp %bp, %ax
    jae done
    push %ax
    call rowLength          // cx characters from es:si on
    mov $row, %di
    mov %cx, %bx
copy:
    jcxz copied
    mov %es:(%si), %dl
    mov %dl, (%di)
    inc %di
    add $2, %si
    dec %cx
    jmp copy
copied:
    movb $13, (%di)
    movb $10, 1(%di)
    lea 2(%bx), %cx
    mov $row, %dx
    mov $1, %bx
    mov $0x40, %ah
    int $0x21
    pop %ax
    inc %ax
    jmp next
done:
    mov $0x4c00, %ax
    int $0x21

// Row ax: cx its length without trailing blanks, si its first cell.
rowLength:
    mov $160, %dx
    mul %dx
    mov %ax, %si
    mov %ax, %di
    add $158, %di
    mov $80, %cx
trailing:
    cmpb $' ', %es:(%di)
    jne measured
    sub $2, %di
    loop trailing
measured:
    ret

row:
    .skip 82

    .section .note.GNU-stack,"",@progbits
