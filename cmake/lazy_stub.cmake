# cmake -DNM=... "-DLIBRARIES=path;..." "-DSONAMES=name;..." -DSYMBOLS=regex [-DEXCLUDE=regex]
#       -DGROUP=name -DOUT=file.S -P lazy_stub.cmake
# Writes x86-64 stubs for the functions that LIBRARIES export and whose names match SYMBOLS (see
# VantrelLazyLibraries.cmake). Each stub jumps through its slot; a slot first holds its binder,
# which saves the argument registers, asks vantrel_lazy_bind (platform/lazy) to load the
# libraries and fill every slot, restores them and jumps on to the real function. Call frame
# information describes every instruction, so that debuggers and unwinders (backtraces taken
# while the libraries load, exceptions) see through the binder to its caller.
cmake_minimum_required(VERSION 3.25)

set(names)
set(weak)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND "${NM}" -D --defined-only "${library}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "address type name", the name with its default version ("@@V") when the library has
    # versions. Weak functions are C++ templates and inline functions the library instantiated:
    # their stubs are weak too, so that code with its own copy keeps it.
    if(NOT line MATCHES "^[0-9a-f]+ ([TW]) ([A-Za-z_][A-Za-z0-9_]*)(@@[A-Za-z0-9_.]+)?$")
      continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(NOT name MATCHES "${SYMBOLS}" OR (EXCLUDE AND name MATCHES "${EXCLUDE}") OR name IN_LIST names)
      continue()
    endif()
    list(APPEND names "${name}")
    if(type STREQUAL "W")
      list(APPEND weak "${name}")
    endif()
  endforeach()
endforeach()
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARIES} export no function matching ${SYMBOLS}")
endif()

set(stubs "")
set(binders "")
set(slots "")
set(strings "")
set(index 0)
foreach(name IN LISTS names)
  set(binding ".globl")
  if(name IN_LIST weak)
    set(binding ".weak")
  endif()
  string(APPEND stubs "\t${binding} ${name}\n\t.type ${name}, @function\n\t.p2align 3\n${name}:\n"
                      "\tjmp *(.Lslots+${index}*8)(%rip)\n\t.size ${name}, .-${name}\n")
  string(APPEND binders ".Lbind${index}:\n\tmovl $${index}, %r11d\n\tjmp ${GROUP}_binder\n")
  string(APPEND slots "\t.quad .Lbind${index}\n")
  string(APPEND strings "\t.asciz \"${name}\"\n")
  math(EXPR index "${index} + 1")
endforeach()
set(sonameStrings "")
foreach(soname IN LISTS SONAMES)
  string(APPEND sonameStrings "\t.asciz \"${soname}\"\n")
endforeach()

file(WRITE "${OUT}.tmp" "/* Stubs that load ${SONAMES} on first call: written by cmake/lazy_stub.cmake. */
\t.section .note.GNU-stack,\"\",@progbits
\t.text
/* The stubs and the binders' entries leave the stack as their caller left it: one frame
   description covers them all. */
\t.cfi_startproc
${stubs}
${binders}
\t.cfi_endproc

/* The slot's index is in r11 (a scratch register, free at a function's entry), the caller's
   return address on top of the stack. */
\t.type ${GROUP}_binder, @function
${GROUP}_binder:
\t.cfi_startproc
\tpushq %rbp
\t.cfi_def_cfa_offset 16
\t.cfi_offset %rbp, -16
\tmovq %rsp, %rbp
\t.cfi_def_cfa_register %rbp
\tpushq %rdi
\tpushq %rsi
\tpushq %rdx
\tpushq %rcx
\tpushq %r8
\tpushq %r9
\tpushq %rax
\tpushq %r10
\tsubq $128, %rsp
\tmovdqu %xmm0, 0(%rsp)
\tmovdqu %xmm1, 16(%rsp)
\tmovdqu %xmm2, 32(%rsp)
\tmovdqu %xmm3, 48(%rsp)
\tmovdqu %xmm4, 64(%rsp)
\tmovdqu %xmm5, 80(%rsp)
\tmovdqu %xmm6, 96(%rsp)
\tmovdqu %xmm7, 112(%rsp)
\tleaq .Llibrary(%rip), %rdi
\tmovq %r11, %rsi
\tcall vantrel_lazy_bind@PLT
\tmovq %rax, %r11
\tmovdqu 0(%rsp), %xmm0
\tmovdqu 16(%rsp), %xmm1
\tmovdqu 32(%rsp), %xmm2
\tmovdqu 48(%rsp), %xmm3
\tmovdqu 64(%rsp), %xmm4
\tmovdqu 80(%rsp), %xmm5
\tmovdqu 96(%rsp), %xmm6
\tmovdqu 112(%rsp), %xmm7
\taddq $128, %rsp
\tpopq %r10
\tpopq %rax
\tpopq %r9
\tpopq %r8
\tpopq %rcx
\tpopq %rdx
\tpopq %rsi
\tpopq %rdi
\tpopq %rbp
\t.cfi_def_cfa %rsp, 8
\t.cfi_restore %rbp
\tjmp *%r11
\t.cfi_endproc
\t.size ${GROUP}_binder, .-${GROUP}_binder

\t.data
\t.p2align 3
.Lslots:
${slots}
/* struct LazyLibrary (platform/lazy_library.h), the group ${GROUP} */
\t.globl ${GROUP}
\t.type ${GROUP}, @object
\t.size ${GROUP}, 40
${GROUP}:
.Llibrary:
\t.quad .Lsonames
\t.quad .Lnames
\t.quad .Lslots
\t.quad ${count}
\t.quad 0

\t.section .rodata
.Lsonames:
${sonameStrings}\t.byte 0
.Lnames:
${strings}")
file(RENAME "${OUT}.tmp" "${OUT}")
