# Entries of the program's interrupt handlers. A hardware interrupt can come
# while SS is DOS's or the BIOS's and DS/ES anything: each entry saves every
# register, points DS/ES at the program, moves to a stack of its own inside
# the program's segment (unless it is already on it, for a nested entry),
# and calls the C++ handler of its slot. That handler sends its own EOI or
# chains on; the entry then restores everything and returns with IRET.
        .code16
        .section .text.interrupt_entry,"ax",@progbits

        .macro ENTRY n
        .globl brontile_entry_\n
brontile_entry_\n:
        pushw $\n
        jmp entry_common
        .endm

        ENTRY 0
        ENTRY 1
        ENTRY 2
        ENTRY 3

entry_common:
        pushal
        pushw %ds
        pushw %es
        pushw %fs
        pushw %gs
        movw %sp, %bp
        movw 40(%bp), %si              # the slot pushed by the entry
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ss, %dx
        movl %esp, %ebx
        cmpw $0, nesting
        jne 1f
        movw %ax, %ss                  # interrupts are off: no window here
        movl $interrupt_stack_top, %esp
1:      incw nesting
        pushl %edx
        pushl %ebx
        cld
        andl $3, %esi
        calll *brontile_handler_slots(,%esi,4)
        cli
        popl %ebx
        popl %edx
        decw nesting
        movw %dx, %ss
        movl %ebx, %esp
        popw %gs
        popw %fs
        popw %es
        popw %ds
        popal
        addw $2, %sp
        iretw

        .section .rodata.interrupt_entry,"a",@progbits
        .globl brontile_entry_offsets
        .globl brontile_entry_count
        .p2align 1
brontile_entry_offsets:
        .word brontile_entry_0, brontile_entry_1, brontile_entry_2, brontile_entry_3
brontile_entry_count:
        .word 4

        .section .bss.interrupt_entry,"aw",@nobits
        .globl brontile_handler_slots
        .p2align 2
brontile_handler_slots:
        .skip 16
nesting:
        .skip 2
        .p2align 4
        .skip 4096
interrupt_stack_top:

        .section .note.GNU-stack,"",@progbits
