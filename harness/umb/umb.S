// UMB.SYS: upper memory for DOS=UMB on QEMU's PC machine, for the test
// sessions that load the shell high without a memory manager. At init it
// opens D0000h-E7FFFh as RAM through the i440FX host bridge's PAM registers
// and, only when that memory reads back what was written, answers XMS on
// INT 2Fh 43h with the one function the kernel needs: 10h, request an
// upper memory block. Everything else it refuses. What stays resident is
// the device header, the two driver routines, the INT 2Fh hook and the XMS
// entry; the init code behind them is given back.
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

// XMS answers.
kXmsVersion     = 0x0200
kXmsNotImplemented = 0x80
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
