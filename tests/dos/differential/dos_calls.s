! The differential programs' own calls of DOS: write_out (lines.h) and the
! PC's pc_terminate (platform.h). Arguments from the stack, above the
! return address: the first at 2.

	.text
	export	_write_out
_write_out:
	mov	bx,sp
	mov	dx,2[bx]
	mov	cx,4[bx]
	mov	bx,#1		! standard output
	mov	ah,#$40
	int	$21
	ret

	export	_pc_terminate
_pc_terminate:
	mov	bx,sp
	mov	al,2[bx]
	mov	ah,#$4C
	int	$21
