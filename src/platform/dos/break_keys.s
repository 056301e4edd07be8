! Ctrl+Break and Ctrl+C during a run: neither stops it, and neither reaches
! DOS or the next program. Interrupt 1Bh, which the BIOS calls on Ctrl+Break
! and through which DOS notes a break, is the program's for the run; so is
! 23h, DOS's Ctrl+C handler, which lets DOS go on should it act on a break
! all the same. DOS puts 23h back from the PSP when the program ends.

	.comm	saved_ctrl_break,4

	.text
! void take_break_keys(void): 1Bh kept and pointed at break_entry, and 23h too.
	export	_take_break_keys
_take_break_keys:
	push	di
	mov	di,#saved_ctrl_break
	mov	dx,#break_entry
	mov	al,#$1B
	call	take_vector
	pop	di
	mov	ax,#$2523
	int	$21
	ret

! Back to the program at once.
break_entry:
	iret

! void give_back_break_keys(void): 1Bh put back, then every Ctrl+C and
! Ctrl+Break entry taken out of the BIOS keyboard buffer, the other keys
! kept in order, with interrupts off so that no key comes in meanwhile. The
! buffer is a ring of words between the offsets held at 80h and 82h of the
! BIOS data area, read at the head (1Ah) and written at the tail (1Ch); an
! early XT BIOS keeps no bounds there (0): its ring is the one from 1Eh to
! 3Eh.
	export	_give_back_break_keys
_give_back_break_keys:
	push	si
	push	di
	mov	di,#saved_ctrl_break
	mov	al,#$1B
	call	give_back_vector
	pushf
	cli
	mov	ax,#$40
	mov	es,ax
	seg	es
	mov	cx,[$80]	! the ring's start
	seg	es
	mov	dx,[$82]	! its end
	jcxz	xt_ring
	test	dx,dx
	jnz	ring_known
xt_ring:
	mov	cx,#$1E
	mov	dx,#$3E
ring_known:
	seg	es
	mov	si,[$1A]	! the next keystroke to look at
	mov	di,si		! where the next one kept goes
next_keystroke:
	seg	es
	cmp	si,[$1C]
	je	keystrokes_kept
	seg	es
	mov	ax,[si]
	add	si,*2
	cmp	si,dx
	jne	keystroke_read
	mov	si,cx
keystroke_read:
	test	ax,ax		! the Ctrl+Break entry
	jz	next_keystroke
	cmp	al,#3		! Ctrl+C
	je	next_keystroke
	seg	es
	mov	[di],ax
	add	di,*2
	cmp	di,dx
	jne	next_keystroke
	mov	di,cx
	jmp	next_keystroke
keystrokes_kept:
	seg	es
	mov	[$1C],di
	popf
	pop	di
	pop	si
	ret
