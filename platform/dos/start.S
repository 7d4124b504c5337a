# Start-up of a .COM program: DOS enters at 0100h with CS = DS = ES = SS =
# the PSP. The stack moves to the top of the program's bss, the bss is
# cleared, the static constructors run, and brontile_start (program_start.cpp)
# runs the program; it ends the program itself with INT 21h function 4Ch.
        .code16
        .section .text.start,"ax",@progbits
        .globl _start
_start:
        movl $__stack_top, %esp
        cld
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movl $__init_array_start, %esi
1:      cmpl $__init_array_end, %esi
        jae 2f
        pushl %esi
        calll *(%esi)
        popl %esi
        addl $4, %esi
        jmp 1b
2:      calll brontile_start
3:      hlt
        jmp 3b

        .section .note.GNU-stack,"",@progbits
