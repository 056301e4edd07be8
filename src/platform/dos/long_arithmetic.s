! The routines bcc calls for arithmetic on longs: the first operand in
! BX:AX (BX the high word), the second at DS:DI (or, for a shift, its count
! in DI), the result in BX:AX. Each keeps the registers bcc takes to be
! kept (SI, DI unless it names it, BP). The comparison leaves the flags
! that the jump bcc puts after it reads: signed ones for lcmpl, unsigned
! ones for lcmpul. And memcpy, which bcc calls to copy a structure.

	.text

	export	laddl
	export	laddul
laddl:
laddul:
	add	ax,[di]
	adc	bx,2[di]
	ret

	export	lsubl
	export	lsubul
lsubl:
lsubul:
	sub	ax,[di]
	sbb	bx,2[di]
	ret

	export	landl
	export	landul
landl:
landul:
	and	ax,[di]
	and	bx,2[di]
	ret

	export	lorl
	export	lorul
lorl:
lorul:
	or	ax,[di]
	or	bx,2[di]
	ret

	export	leorl
	export	leorul
leorl:
leorul:
	xor	ax,[di]
	xor	bx,2[di]
	ret

! The long at DS:BX, one up.
	export	lincl
	export	lincul
lincl:
lincul:
	add	word ptr [bx],*1
	adc	word ptr 2[bx],*0
	ret

! The long at DS:BX, one down.
	export	ldecl
	export	ldecul
ldecl:
ldecul:
	sub	word ptr [bx],*1
	sbb	word ptr 2[bx],*0
	ret

! BX:AX times the long at DS:DI, the low 32 bits of the product; CX and DX
! are lost.
	export	lmull
	export	lmulul
lmull:
lmulul:
	mov	cx,ax
	mul	word ptr 2[di]	! low times high
	xchg	ax,bx
	mul	word ptr [di]	! high times low
	add	bx,ax
	mov	ax,[di]
	mul	cx		! low times low
	add	bx,dx
	ret

! BX:AX by the long at DS:DI, unsigned: ldivul leaves the quotient in BX:AX
! and the remainder in DI:CX, lmodul the other way round; DX is lost. One
! bit of the quotient a step, from the top.
	export	ldivul
ldivul:
	call	divide_unsigned
	ret

	export	lmodul
lmodul:
	call	divide_unsigned
	xchg	ax,cx
	xchg	bx,di
	ret

divide_unsigned:
	push	si
	push	bp
	mov	cx,[di]
	mov	bp,2[di]	! the divisor in BP:CX
	xor	si,si
	xor	dx,dx		! the remainder in SI:DX
	mov	di,#32
divide_step:
	shl	ax,*1
	rcl	bx,*1
	rcl	dx,*1
	rcl	si,*1
	jc	take_divisor	! past 32 bits: above any divisor
	cmp	si,bp
	jb	next_step
	ja	take_divisor
	cmp	dx,cx
	jb	next_step
take_divisor:
	sub	dx,cx
	sbb	si,bp
	inc	ax
next_step:
	dec	di
	jnz	divide_step
	mov	cx,dx
	mov	di,si
	pop	bp
	pop	si
	ret

! AX modulo BX, as ints; DX is lost.
	export	imod
imod:
	cwd
	idiv	bx
	mov	ax,dx
	ret

! BX:AX against the long at DS:DI. The high words decide unless they are
! equal; then the low words do, as unsigned numbers, and BX becomes 0 or 2
! to be compared with 1, which gives the flags of either kind. BX is lost.
	export	lcmpl
	export	lcmpul
lcmpl:
lcmpul:
	cmp	bx,2[di]
	jne	compared
	cmp	ax,[di]
	je	compared
	sbb	bx,bx		! -1 below, 0 above
	inc	bx
	shl	bx,*1
	cmp	bx,*1
compared:
	ret

! Shifts of BX:AX by DI places; 32 or more leaves nothing (or the sign).
	export	lsll
	export	lslul
lsll:
lslul:
	mov	cx,di
	cmp	cx,*32
	jb	shift_left
	xor	ax,ax
	xor	bx,bx
	ret
shift_left:
	jcxz	shifted_left
shift_left_once:
	shl	ax,*1
	rcl	bx,*1
	loop	shift_left_once
shifted_left:
	ret

	export	lsrul
lsrul:
	mov	cx,di
	cmp	cx,*32
	jb	shift_right
	xor	ax,ax
	xor	bx,bx
	ret
shift_right:
	jcxz	shifted_right
shift_right_once:
	shr	bx,*1
	rcr	ax,*1
	loop	shift_right_once
shifted_right:
	ret

! void *memcpy(void *to, const void *from, unsigned count)
	export	_memcpy
_memcpy:
	mov	bx,sp
	push	si
	push	di
	push	ds
	pop	es
	mov	di,2[bx]
	mov	si,4[bx]
	mov	cx,6[bx]
	rep
	movsb
	pop	di
	pop	si
	mov	ax,2[bx]
	ret
