// EXIT255.COM: ends at once with exit code 255. A session runs it right
// before the program of each step: Kalvex, qorin and the helpers that
// steps run never end with 255, so a step whose exit code still reads 255
// afterwards ran no program (its shell refused the line, or the line was
// one of the shell's own commands).
// 8086 code, so that it runs on every processor the tests emulate.
    .code16
    .arch i8086
    .text
    .globl _start
_start:
    mov $0x4cff, %ax
    int $0x21

    .section .note.GNU-stack,"",@progbits
