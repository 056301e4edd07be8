! bios_calls.h: interrupts 10h and 16h, and the text buffer. Some BIOSes
! change BP in interrupt 10h, so it is saved, and SI and DI with it.
! Arguments from the stack, above the return address: the first at 2.

	.comm	_video_bx,2
	.comm	_video_dx,2

	.text
	export	_video_call
_video_call:
	push	bp
	push	si
	push	di
	mov	bp,sp
	mov	ax,8[bp]
	mov	bx,10[bp]
	mov	cx,12[bp]
	mov	dx,14[bp]
	int	$10
	mov	[_video_bx],bx
	mov	[_video_dx],dx
	pop	di
	pop	si
	pop	bp
	ret

	export	_write_cell
_write_cell:
	mov	bx,sp
	mov	es,2[bx]
	mov	ax,6[bx]
	mov	bx,4[bx]
	seg	es
	mov	[bx],ax
	ret

! Waits for the start of a horizontal retrace (status port bit 0) with
! interrupts held off, so the write lands inside it.
	export	_write_cell_in_retrace
_write_cell_in_retrace:
	mov	bx,sp
	mov	cx,4[bx]
	mov	bx,2[bx]
	mov	ax,#$B800
	mov	es,ax
	mov	dx,#$3DA
	pushf
	cli
in_retrace:
	in	al,dx
	test	al,#1
	jnz	in_retrace
before_retrace:
	in	al,dx
	test	al,#1
	jz	before_retrace
	seg	es
	mov	[bx],cx
	popf
	ret

	export	_bios_key_waiting
_bios_key_waiting:
	mov	bx,sp
	mov	ax,2[bx]
	int	$16
	mov	ax,#1
	jnz	key_waits
	dec	ax
key_waits:
	ret

	export	_bios_take_key
_bios_take_key:
	mov	bx,sp
	mov	ax,2[bx]
	int	$16
	ret
