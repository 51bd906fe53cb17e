// UMB.SYS: upper memory for DOS=UMB on QEMU's PC machine, for the test
// sessions that load the shell high without a memory manager. At init it
// opens D0000h-E7FFFh as RAM through the i440FX host bridge's PAM registers
// and, only when that memory reads back what was written, answers XMS on
// INT 2Fh 43h: function 10h gives the kernel that memory as upper memory
// blocks, and functions 08h-0Bh give FreeCOM extended memory blocks above
// the HMA to swap itself out to (copied by INT 15h 87h), so that the
// primary shell keeps only a small part of upper memory, as it does under a
// memory manager. Everything else it refuses: no HMA, no A20 line. What
// stays resident is the device header, the two driver routines, the INT 2Fh
// hook and the XMS entry; the init code behind them is given back.
        .code16
        .text

kUmbSegment     = 0xD000        // D0000h-E7FFFh: free on QEMU's PC machine
kUmbParagraphs  = 0x1800
kUmbChunks      = 6             // of 16 KiB, one PAM nibble each
kChunkParagraphs = 0x400
kRomStep        = 0x80          // option ROMs start on 2 KiB boundaries
kPciAddress     = 0xCF8
kPciData        = 0xCFC
kPciHostBridgeId = 0x80000000   // bus 0, device 0, function 0, offset 0
kPciPam5C       = 0x8000005C    // PAM registers 5Ch-5Fh as one dword
kI440fxId       = 0x12378086    // device 1237h, vendor 8086h
kPamRamMask     = 0xFF000000    // keep 5Fh (F0000h-FFFFFh, the BIOS)
kPamRam         = 0x00333333    // 5Ch-5Eh: read and write enabled
kInt2fVector    = 0x2F * 4

// The request header.
kReqCommand     = 2
kReqStatus      = 3
kReqBreak       = 0x0E
kCommandInit    = 0
kStatusDone     = 0x0100
kStatusUnknown  = 0x8103        // error, done, unknown command

// Extended memory blocks, for the shell to swap itself out to.
kExtendedBase   = 0x110000      // above the HMA, which nobody gets
kHmaKib         = 64
kHandles        = 4
kHandleBytes    = 6             // in use, first KiB, KiBs

// XMS answers.
kXmsVersion     = 0x0200
kXmsNotImplemented = 0x80
kXmsDriverError = 0x8E
kXmsNoMemory    = 0xA0
kXmsNoHandle    = 0xA1
kXmsBadHandle   = 0xA2
kXmsBadSource   = 0xA3
kXmsBadTarget   = 0xA5
kXmsBadLength   = 0xA7
kXmsSmallerUmb  = 0xB0
kXmsNoUmb       = 0xB1

        .globl  header
header:
        .long   -1              // the only device of the file
        .word   0x8000          // a character device
        .word   strategy
        .word   interrupt
        .ascii  "UMBQEMU$"

request:        .long   0       // the request header of the current call
oldInt2f:       .long   0
nextFree:       .word   kUmbSegment     // the first paragraph not given yet
freeParagraphs: .word   kUmbParagraphs
poolKib:        .word   0       // extended memory for blocks
handles:        .fill   kHandles * kHandleBytes, 1, 0
handlesEnd:
// The descriptor table of INT 15h 87h: the source and target of a copy at
// 10h and 18h, the rest for the BIOS.
copyTable:      .fill   16, 1, 0
copySource:     .word   0xFFFF, 0, 0x9300, 0
copyTarget:     .word   0xFFFF, 0, 0x9300, 0
                .fill   16, 1, 0

strategy:
        movw    %bx, %cs:request
        movw    %es, %cs:request+2
        lret

interrupt:
        pushw   %ds
        pushw   %es
        pushal
        lesw    %cs:request, %bx
        movw    $kStatusUnknown, %es:kReqStatus(%bx)
        cmpb    $kCommandInit, %es:kReqCommand(%bx)
        jne     1f
        call    init
1:      popal
        popw    %es
        popw    %ds
        lret

int2f:
        cmpw    $0x4300, %ax            // an XMS driver?
        jne     1f
        movb    $0x80, %al
        iretw
1:      cmpw    $0x4310, %ax            // its entry
        jne     2f
        pushw   %cs
        popw    %es
        movw    $xms, %bx
        iretw
2:      ljmpw   *%cs:oldInt2f

// The XMS entry, called far with the function in AH.
xms:
        jmp     1f                      // the hook of XMS entries: jmp short,
        nop                             // three nops
        nop
        nop
1:      cmpb    $0x10, %ah
        je      requestUmb
        cmpb    $0x08, %ah
        je      queryFree
        cmpb    $0x09, %ah
        je      allocate
        cmpb    $0x0A, %ah
        je      release
        cmpb    $0x0B, %ah
        je      copy
        testb   %ah, %ah
        jne     refuse
        movw    $kXmsVersion, %ax
        xorw    %bx, %bx                // revision 0
        xorw    %dx, %dx                // no HMA
        lret
refuse:
        xorw    %ax, %ax
        movb    $kXmsNotImplemented, %bl
        lret

// DX paragraphs from the free part: AX=1, BX the segment, DX the size. A
// request for more (or for none) gets AX=0, BL=B0h and DX the largest
// size; once all is given, AX=0, BL=B1h, DX=0.
requestUmb:
        movw    %cs:freeParagraphs, %ax
        testw   %ax, %ax
        jz      noneLeft
        testw   %dx, %dx
        jz      tooLarge
        cmpw    %ax, %dx
        ja      tooLarge
        movw    %cs:nextFree, %bx
        addw    %dx, %cs:nextFree
        subw    %dx, %cs:freeParagraphs
        movw    $1, %ax
        lret
tooLarge:
        movw    %ax, %dx
        xorw    %ax, %ax
        movb    $kXmsSmallerUmb, %bl
        lret
noneLeft:
        xorw    %dx, %dx
        movb    $kXmsNoUmb, %bl
        lret

// AX, DX: the KiB that a block can still get; BL=A0h when none.
queryFree:
        pushw   %di
        pushw   %cx
        call    usedKib
        popw    %cx
        popw    %di
        movw    %cs:poolKib, %dx
        subw    %ax, %dx
        movw    %dx, %ax
        jnz     1f
        movb    $kXmsNoMemory, %bl
1:      lret

// DX KiB: AX=1, DX the handle (the offset of its entry); AX=0 and BL the
// reason when no entry or not enough memory is left.
allocate:
        pushw   %di
        pushw   %cx
        call    usedKib
        movw    %ax, %cx                // the block's first KiB
        testw   %di, %di
        jz      noHandle
        addw    %dx, %ax
        jc      noMemory
        cmpw    %cs:poolKib, %ax
        ja      noMemory
        movw    $1, %cs:(%di)
        movw    %cx, %cs:2(%di)
        movw    %dx, %cs:4(%di)
        movw    %di, %dx
        popw    %cx
        popw    %di
        movw    $1, %ax
        lret
noHandle:
        movb    $kXmsNoHandle, %bl
        jmp     1f
noMemory:
        movb    $kXmsNoMemory, %bl
1:      popw    %cx
        popw    %di
        xorw    %ax, %ax
        lret

// Returns AX = the end of the blocks in use, in KiB, and DI = a free entry
// (0 when there is none); changes CX.
usedKib:
        pushw   %bx
        xorw    %ax, %ax
        xorw    %cx, %cx
        movw    $handles, %di
1:      cmpw    $0, %cs:(%di)
        jne     2f
        movw    %di, %cx
        jmp     3f
2:      movw    %cs:2(%di), %bx
        addw    %cs:4(%di), %bx
        cmpw    %ax, %bx
        jbe     3f
        movw    %bx, %ax
3:      addw    $kHandleBytes, %di
        cmpw    $handlesEnd, %di
        jb      1b
        movw    %cx, %di
        popw    %bx
        ret

// DX the handle: AX=1, the block is free again.
release:
        pushw   %di
        call    findHandle
        jc      1f
        movw    $0, %cs:(%di)
        popw    %di
        movw    $1, %ax
        lret
1:      popw    %di
        xorw    %ax, %ax
        movb    $kXmsBadHandle, %bl
        lret

// DI = the entry of the block in use that handle DX names; CF when none.
findHandle:
        movw    $handles, %di
1:      cmpw    %di, %dx
        jne     2f
        cmpw    $0, %cs:(%di)
        je      3f
        clc
        ret
2:      addw    $kHandleBytes, %di
        cmpw    $handlesEnd, %di
        jb      1b
3:      stc
        ret

// EBX: the offset into handle DX's block, or for handle 0 a segment:offset;
// returns the linear address in EBX, CF when DX names no block in use.
linear:
        testw   %dx, %dx
        jnz     1f
        movl    %ebx, %eax
        shrl    $16, %eax
        shll    $4, %eax
        movzwl  %bx, %ebx
        addl    %eax, %ebx
        clc
        ret
1:      pushw   %di
        call    findHandle
        jc      2f
        movzwl  %cs:2(%di), %eax
        shll    $10, %eax
        addl    $kExtendedBase, %eax
        addl    %eax, %ebx
2:      popw    %di
        ret

// DS:SI: the length (dword, even), the source handle and offset, the
// target handle and offset; the BIOS copies up to 64 KiB at a time.
copy:
        pushl   %ebx
        pushl   %ecx
        pushl   %edx
        pushl   %esi
        pushl   %edi
        pushw   %es
        movb    $kXmsBadLength, %al
        movl    (%si), %ecx
        testb   $1, %cl
        jnz     copyFailed
        movb    $kXmsBadSource, %al
        movw    4(%si), %dx
        movl    6(%si), %ebx
        call    linear
        jc      copyFailed
        movl    %ebx, %edi
        movb    $kXmsBadTarget, %al
        movw    0x0A(%si), %dx
        movl    0x0C(%si), %ebx
        call    linear
        jc      copyFailed
        pushw   %cs
        popw    %es
        movw    $copyTable, %si
1:      testl   %ecx, %ecx
        jz      copied
        movl    $0x10000, %edx
        cmpl    %edx, %ecx
        jae     2f
        movl    %ecx, %edx
2:      movl    %edi, %eax
        movw    %ax, %es:copySource+2
        shrl    $16, %eax
        movb    %al, %es:copySource+4
        movb    %ah, %es:copySource+7
        movl    %ebx, %eax
        movw    %ax, %es:copyTarget+2
        shrl    $16, %eax
        movb    %al, %es:copyTarget+4
        movb    %ah, %es:copyTarget+7
        pushl   %ecx
        movl    %edx, %ecx
        shrl    $1, %ecx
        movb    $0x87, %ah
        int     $0x15
        popl    %ecx
        movb    $kXmsDriverError, %al
        jc      copyFailed
        addl    %edx, %edi
        addl    %edx, %ebx
        subl    %edx, %ecx
        jmp     1b
copied:
        movb    $0, %al
copyFailed:
        popw    %es
        popl    %edi
        popl    %esi
        popl    %edx
        popl    %ecx
        popl    %ebx
        testb   %al, %al
        jz      1f
        movb    %al, %bl
        xorw    %ax, %ax
        lret
1:      movw    $1, %ax
        lret

residentEnd:

// Init, with ES:BX the request. Nothing stays (break address CS:0, which
// the kernel does not link in) unless every check passes.
init:
        pushw   %cs
        popw    %ds
        movw    $kStatusDone, %es:kReqStatus(%bx)
        movw    $0, %es:kReqBreak(%bx)
        movw    %cs, %es:kReqBreak+2(%bx)
        pushw   %es
        pushw   %bx

        movw    $noBridge, %si
        movl    $kPciHostBridgeId, %eax
        call    readPci
        cmpl    $kI440fxId, %eax
        jne     fail

        // An option ROM in the range would be overwritten.
        movw    $aRom, %si
        movw    $kUmbSegment, %ax
1:      movw    %ax, %es
        cmpw    $0xAA55, %es:0
        je      fail
        addw    $kRomStep, %ax
        cmpw    $kUmbSegment + kUmbParagraphs, %ax
        jb      1b

        movl    $kPciPam5C, %eax
        call    readPci
        movl    %eax, %edi              // to restore on failure
        andl    $kPamRamMask, %eax
        orl     $kPamRam, %eax
        outl    %eax, %dx

        // Every 16 KiB chunk must keep two patterns.
        movw    $noRam, %si
        movw    $kUmbSegment, %ax
        movw    $kUmbChunks, %cx
2:      movw    %ax, %es
        movw    $0x5AA5, %es:0
        cmpw    $0x5AA5, %es:0
        jne     closeAgain
        movw    $0xA55A, %es:0
        cmpw    $0xA55A, %es:0
        jne     closeAgain
        addw    $kChunkParagraphs, %ax
        loop    2b

        // Extended memory above the HMA, for the blocks.
        movb    $0x88, %ah
        int     $0x15
        jc      3f
        subw    $kHmaKib, %ax
        jbe     3f
        movw    %ax, poolKib
3:
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    %es:kInt2fVector, %eax
        movl    %eax, oldInt2f
        movw    $int2f, %es:kInt2fVector
        movw    %cs, %es:kInt2fVector+2
        sti
        popw    %bx
        popw    %es
        movw    $residentEnd, %es:kReqBreak(%bx)
        movw    $installed, %si
        jmp     print

closeAgain:
        movl    %edi, %eax
        movw    $kPciData, %dx
        outl    %eax, %dx
fail:
        popw    %bx
        popw    %es
// Writes the text at DS:SI, ended by 0, with the BIOS.
print:
        cld
1:      lodsb
        testb   %al, %al
        jz      2f
        movb    $0x0E, %ah
        xorw    %bx, %bx
        int     $0x10
        jmp     1b
2:      ret

// EAX: the config address; returns the dword there, DX = the data port.
readPci:
        movw    $kPciAddress, %dx
        outl    %eax, %dx
        movw    $kPciData, %dx
        inl     %dx, %eax
        ret

installed:      .asciz  "UMB.SYS: D0000h-E7FFFh is upper memory\r\n"
noBridge:       .asciz  "UMB.SYS: no i440FX host bridge, nothing installed\r\n"
aRom:           .asciz  "UMB.SYS: a ROM in D0000h-E7FFFh, nothing installed\r\n"
noRam:          .asciz  "UMB.SYS: D0000h-E7FFFh does not hold RAM, nothing installed\r\n"
