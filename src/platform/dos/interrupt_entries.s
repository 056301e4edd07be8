! interrupt_entries.h: where the interrupts that the program takes enter it.
!
!  A fault can strike inside DOS or the BIOS, on their stack and with their
! segments: the entry takes the program's own back before it goes on. The
! abandoned step never resumes, so its stack is dropped.
!
! DOS's critical-error call: AH bit 3 tells whether DOS allows "fail";
! where it does not, the answer is "ignore" (which DOS turns into "fail"
! where that is not allowed either). Either way the call returns, and
! critical_error_seen makes it report the device error.

	.text
	export	_dos_fault_entry
	export	_dos_critical_error_entry
_dos_fault_entry:
	mov	ax,cs
	mov	ds,ax
	mov	es,ax
	mov	ss,ax		! no interrupt comes between this and the next move
	mov	sp,[_com_stack_top]
	cld
	sti
	call	_dos_fault

_dos_critical_error_entry:
	push	ds
	push	cs
	pop	ds
	mov	byte ptr [_critical_error_seen],#1
	mov	al,[_critical_error_answer]
	pop	ds
	test	ah,#$08
	jnz	critical_error_answered
	mov	al,#0		! ignore
critical_error_answered:
	iret

	export	_dos_break_entry
_dos_break_entry:
	iret			! for 23h: go on with the program
