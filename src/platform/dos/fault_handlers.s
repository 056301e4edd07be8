! The failure trap's interrupts of the PC contract (platform.h): 00h
! (divide error) and 04h (overflow) enter it; 24h (critical error) answers
! DOS without asking anyone, so that the DOS call that met the error reports
! a device error (critical_error_seen, dos_services.s); and 1Bh and 23h keep Ctrl+Break and
! Ctrl+C from stopping the run (break_keys.s). Each handler loads the
! program's own segment itself: an interrupt can come with any DS.

	.comm	_critical_error_seen,1
	.comm	critical_error_answer,1	! 3 (fail) from DOS 3.10 on, 0 (ignore) before
	.comm	fault_handler,2
	.comm	saved_vectors,12	! 00h, 04h and 24h, each its offset and segment

	.text
! AL the vector: kept at DS:DI, DI moved on, and pointed at CS:DX.
	export	take_vector
take_vector:
	push	ax
	mov	ah,#$35
	int	$21
	mov	[di],bx
	mov	2[di],es
	add	di,*4
	pop	ax
	mov	ah,#$25
	int	$21
	ret

! AL the vector: put back from DS:DI, DI moved on.
	export	give_back_vector
give_back_vector:
	push	ds
	lds	dx,[di]
	mov	ah,#$25
	int	$21
	pop	ds
	add	di,*4
	ret

! void pc_take_fault_handlers(void (*on_fault)(void))
	export	_pc_take_fault_handlers
_pc_take_fault_handlers:
	mov	bx,sp
	mov	ax,2[bx]
	mov	[fault_handler],ax
	mov	ax,#$3000
	int	$21
	xchg	al,ah		! the major version above the minor
	mov	byte ptr [critical_error_answer],#3
	cmp	ax,#$030A
	jae	answer_chosen
	mov	byte ptr [critical_error_answer],#0
answer_chosen:
	push	di
	mov	di,#saved_vectors
	mov	dx,#fault_entry
	mov	al,#$00
	call	take_vector
	mov	al,#$04
	call	take_vector
	mov	dx,#critical_error_entry
	mov	al,#$24
	call	take_vector
	pop	di
	jmp	near _take_break_keys

! void pc_restore_fault_handlers(void)
	export	_pc_restore_fault_handlers
_pc_restore_fault_handlers:
	push	di
	mov	di,#saved_vectors
	mov	al,#$00
	call	give_back_vector
	mov	al,#$04
	call	give_back_vector
	mov	al,#$24
	call	give_back_vector
	pop	di
	jmp	near _give_back_break_keys

! A fault can strike inside DOS or the BIOS, on their stack and with their
! segments: the entry takes the program's own back before it goes on. The
! abandoned step never resumes, so its stack is dropped. The handler never
! returns; should it, the run still ends.
fault_entry:
	mov	ax,cs
	mov	ds,ax
	mov	es,ax
	mov	ss,ax		! no interrupt comes between this and the next move
	mov	sp,[_com_stack_top]
	cld
	sti
	call	[fault_handler]
	xor	ax,ax
	push	ax
	call	_pc_terminate

! DOS's critical-error call: AH bit 3 tells whether DOS allows "fail";
! where it does not, the answer is "ignore" (which DOS turns into "fail"
! where that is not allowed either). Either way the call returns, and
! critical_error_seen makes it report the device error.
critical_error_entry:
	push	ds
	push	cs
	pop	ds
	mov	byte ptr [_critical_error_seen],#1
	mov	al,[critical_error_answer]
	pop	ds
	test	ah,#$08
	jnz	critical_error_answered
	mov	al,#0		! ignore
critical_error_answered:
	iret
