// ENVDUMP8.COM: ENVDUMP.COM in 8086 code, for a session on a processor
// older than the 80386, where the helpers built on the runtime refuse to
// run: writes the whole environment block of its parent (the shell that
// runs it), free space included, raw to standard output. Exit code 1 when
// the parent records no environment or no memory control block stands in
// front of it.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    mov 0x16, %ax           // the parent's PSP
    mov %ax, %es
    mov %es:0x2c, %ax       // its environment
    test %ax, %ax
    jz fail
    dec %ax                 // the memory control block in front of it
    mov %ax, %es
    mov %es:0, %bl
    cmp $'M', %bl
    je found
    cmp $'Z', %bl
    jne fail
found:
    mov %es:3, %dx          // paragraphs, to bytes
    mov $4, %cl
    shl %cl, %dx
    mov %dx, %cx
    inc %ax
    mov %ax, %ds
    xor %dx, %dx
    mov $0x40, %ah          // write the block to standard output
    mov $1, %bx
    int $0x21
    push %cs
    pop %ds
    mov $0x4c00, %ax
    int $0x21
fail:
    mov $0x4c01, %ax
    int $0x21

    .section .note.GNU-stack,"",@progbits
