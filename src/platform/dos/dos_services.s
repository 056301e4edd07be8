! The DOS services of the PC contract (platform.h): interrupt 21h, and
! interrupt 20h under DOS 1. Arguments from the stack, above the return
! address: the first at 2; a structure returned is written where the
! hidden first argument points, which goes back in AX. An IoStatus is
! IO_DONE 0, IO_END_OF_INPUT 1 or IO_DEVICE_ERROR 2.

	.text
! DosVersion pc_dos_version(void): function 30h, AL the major version and
! AH the minor, as DosVersion holds them; 0 under DOS 1.
	export	_pc_dos_version
_pc_dos_version:
	mov	ax,#$3000	! AL = 0: BH holds the OEM number
	int	$21
	mov	bx,sp
	mov	bx,2[bx]
	mov	[bx],ax
	mov	ax,bx
	ret

! ClockTime pc_get_time(void): function 2Ch.
	export	_pc_get_time
_pc_get_time:
	mov	ah,#$2C
	int	$21
	mov	bx,sp
	mov	bx,2[bx]
	mov	[bx],ch		! hour
	mov	1[bx],cl	! minute
	mov	2[bx],dh	! second
	mov	3[bx],dl	! hundredths
	mov	ax,bx
	ret

! u16 pc_device_info(u8 handle): function 44h, subfunction 00h; a handle
! that is not open reads as a file (0).
	export	_pc_device_info
_pc_device_info:
	mov	bx,sp
	mov	bl,2[bx]
	xor	bh,bh
	mov	ax,#$4400
	int	$21
	mov	ax,dx
	jnc	device_info_known
	xor	ax,ax
device_info_known:
	ret

! IoStatus pc_read_input_byte(u8 *byte): function 3Fh, one byte of handle
! 0, read into a word on the stack. A read that DOS refuses, through the
! critical-error call or at once (a closed handle), is a device error; a
! read of no byte is the end of input.
	export	_pc_read_input_byte
_pc_read_input_byte:
	mov	byte ptr [_critical_error_seen],#0
	push	ax
	mov	dx,sp
	mov	cx,#1
	xor	bx,bx
	mov	ah,#$3F
	int	$21
	pop	dx		! DL the byte read
	jc	read_refused
	cmp	byte ptr [_critical_error_seen],#0
	jne	read_refused
	test	ax,ax
	jz	input_ended
	mov	bx,sp
	mov	bx,2[bx]
	mov	[bx],dl
	xor	ax,ax
	ret
input_ended:
	mov	ax,#1
	ret
read_refused:
	mov	ax,#2
	ret

! IoStatus pc_write_output(const char *bytes, u16 count): function 40h,
! handle 1. A write that DOS completes in part, or refuses without a
! critical error (a full disk), is done as far as the program is concerned.
	export	_pc_write_output
_pc_write_output:
	mov	bx,sp
	mov	dx,2[bx]
	mov	cx,4[bx]
	mov	bx,#1
	mov	ah,#$40
	jmp	output_call

! IoStatus pc_direct_console_output(char character): function 06h.
	export	_pc_direct_console_output
_pc_direct_console_output:
	mov	bx,sp
	mov	dl,2[bx]
	mov	ah,#$06
! The call in AH, then IO_DEVICE_ERROR if it met the critical-error call.
output_call:
	mov	byte ptr [_critical_error_seen],#0
	int	$21
	mov	al,[_critical_error_seen]
	shl	al,*1
	xor	ah,ah
	ret

! u8 pc_get_break_checking(void): function 33h, subfunction 00h.
	export	_pc_get_break_checking
_pc_get_break_checking:
	mov	ax,#$3300
	int	$21
	mov	al,dl
	xor	ah,ah
	ret

! void pc_set_break_checking(u8 checking): function 33h, subfunction 01h.
	export	_pc_set_break_checking
_pc_set_break_checking:
	mov	bx,sp
	mov	dl,2[bx]
	mov	ax,#$3301
	int	$21
	ret

! void pc_terminate(u8 exit_code): function 4Ch.
	export	_pc_terminate
_pc_terminate:
	mov	bx,sp
	mov	al,2[bx]
	mov	ah,#$4C
	int	$21

! void pc_terminate_dos1(void): a .COM program's CS is its PSP, as
! interrupt 20h requires.
	export	_pc_terminate_dos1
_pc_terminate_dos1:
	int	$20
