! The keyboard of the PC contract (platform.h), through the BIOS
! (interrupt 16h), with the enhanced functions where the BIOS reports an
! enhanced keyboard (40:96h, bit 4).

	.text
! AH 10h with an enhanced keyboard, 00h without.
keyboard_function:
	mov	ax,#$40
	mov	es,ax
	seg	es
	mov	ah,[$96]
	and	ah,#$10
	ret

! bool pc_key_waiting(void): function 01h (11h), ZF clear when a key
! waits; it is not removed.
	export	_pc_key_waiting
_pc_key_waiting:
	call	keyboard_function
	inc	ah
	int	$16
	mov	ax,#1
	jnz	key_waits
	dec	ax
key_waits:
	ret

! u16 pc_take_key(void): function 00h (10h), the scan code in AH and the
! character code in AL.
	export	_pc_take_key
_pc_take_key:
	call	keyboard_function
	int	$16
	ret
