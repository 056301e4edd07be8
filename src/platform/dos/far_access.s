! far_access.h: memory outside the program's segment, and the interrupt flag.
! Arguments from the stack, above the return address: the first at 2.

	.text
	export	_peek_byte
_peek_byte:
	mov	bx,sp
	mov	es,2[bx]
	mov	bx,4[bx]
	seg	es
	mov	al,[bx]
	xor	ah,ah
	ret

	export	_peek_word
_peek_word:
	mov	bx,sp
	mov	es,2[bx]
	mov	bx,4[bx]
	seg	es
	mov	ax,[bx]
	ret

	export	_poke_word
_poke_word:
	mov	bx,sp
	mov	es,2[bx]
	mov	ax,6[bx]
	mov	bx,4[bx]
	seg	es
	mov	[bx],ax
	ret

	export	_interrupts_off
_interrupts_off:
	pushf
	pop	ax
	cli
	ret

	export	_interrupts_back
_interrupts_back:
	mov	bx,sp
	push	2[bx]
	popf
	ret
