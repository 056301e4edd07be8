! Interrupt 21h, and 20h under DOS 1 (dos_calls.h, and the PC contract's
! pc_device_info, pc_get_break_checking, pc_set_break_checking,
! pc_terminate and pc_terminate_dos1). Arguments from the stack, above the
! return address: the first at 2.

	.text
	export	_dos_version_word
_dos_version_word:
	mov	ax,#$3000	! AL = 0: BH holds the OEM number
	int	$21
	ret

	export	_pc_device_info
_pc_device_info:
	mov	bx,sp
	mov	bl,2[bx]
	xor	bh,bh
	mov	ax,#$4400
	int	$21
	mov	ax,dx
	jnc	device_info_known
	xor	ax,ax		! not open: a file
device_info_known:
	ret

	export	_dos_read
_dos_read:
	mov	bx,sp
	mov	dx,2[bx]
	mov	cx,#1
	xor	bx,bx		! standard input
	mov	ah,#$3F
	int	$21
	jnc	read_done
	mov	ax,#$FFFF
read_done:
	ret

	export	_dos_write
_dos_write:
	mov	bx,sp
	mov	dx,2[bx]
	mov	cx,4[bx]
	mov	bx,#1		! standard output
	mov	ah,#$40
	int	$21
	ret

	export	_dos_direct_output
_dos_direct_output:
	mov	bx,sp
	mov	dl,2[bx]
	mov	ah,#$06
	int	$21
	ret

	export	_pc_get_break_checking
_pc_get_break_checking:
	mov	ax,#$3300
	int	$21
	mov	al,dl
	xor	ah,ah
	ret

	export	_pc_set_break_checking
_pc_set_break_checking:
	mov	bx,sp
	mov	dl,2[bx]
	mov	ax,#$3301
	int	$21
	ret

	export	_pc_terminate
_pc_terminate:
	mov	bx,sp
	mov	al,2[bx]
	mov	ah,#$4C
	int	$21

! A .COM program's CS is its PSP, as interrupt 20h requires.
	export	_pc_terminate_dos1
_pc_terminate_dos1:
	int	$20

	export	_dos_time
_dos_time:
	mov	ah,#$2C
	int	$21
	mov	bx,sp
	mov	bx,2[bx]
	mov	[bx],ch
	mov	1[bx],cl
	mov	2[bx],dh
	mov	3[bx],dl
	ret
