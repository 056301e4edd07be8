! u32 count_passes(const Text *mark, u32 count), written for the 8086 (the
! core's own is C): counts on from count, one for each fresh time-text read
! equal to the mark, up to 2^24, and returns at the first read that differs.
!
! Each pass asks DOS for the time of day (function 2Ch), builds the 8-byte
! time text HH:MM:SS rounded half up and compares it whole with the mark.
! The colons are the same in every text the pass builds, so they are
! compared with the mark's once, before the first pass; each pass compares
! the second's, the minute's and the hour's two digits, looked up in the
! core's DIGIT_PAIRS, with the mark's, which stay in registers. A pass costs
! little beside the DOS call. A Text is its length, then its bytes.

! The count lives here while the loop runs; from the ceiling on, the low
! word is held at FFFFh so that only its carry comes out of the fast way.
	.comm	_pass_low,2
	.comm	_pass_high,2
	.comm	_capped_low,2	! what a capped count returns
	.comm	_capped_high,2
	.comm	_pass_capped,1

	.text
	export	_count_passes
_count_passes:
	push	bp
	push	si
	push	di
	mov	bp,sp
	mov	bx,8[bp]
	mov	ax,10[bp]
	mov	[_pass_low],ax
	mov	ax,12[bp]
	mov	[_pass_high],ax
	mov	byte ptr [_pass_capped],#0
	cmp	byte ptr [bx],#8	! a text of another length is never a time text
	jne	never_equal
	cmp	byte ptr 3[bx],#$3A	! the colons
	jne	never_equal
	cmp	byte ptr 6[bx],#$3A
	je	time_text_mark
never_equal:			! the first read differs
	mov	ah,#$2C
	int	$21
	jmp	near passes_done
time_text_mark:
	mov	di,1[bx]	! the hour's digits
	mov	si,4[bx]	! the minute's
	mov	bp,7[bx]	! the second's
	cmp	word ptr [_pass_high],#$100
	jb	counting
	mov	ax,[_pass_low]	! at the ceiling already
	mov	[_capped_low],ax
	mov	ax,[_pass_high]
	mov	[_capped_high],ax
	jmp	now_capped
counting:
	xor	bx,bx		! BH stays 0: BL is the index
pass:
	mov	ah,#$2C
	int	$21		! CH hour, CL minute, DH second, DL hundredths
compare:
	cmp	dl,#50		! carry below 50 hundredths
	mov	bl,dh
	sbb	bl,#-1		! one second on from 50 hundredths
	shl	bx,*1
	cmp	bp,_DIGIT_PAIRS[bx]	! 59.50 and on reads 60: the slow way's
	jne	differs
	mov	bl,cl
	shl	bx,*1
	cmp	si,_DIGIT_PAIRS[bx]
	jne	differs
	mov	bl,ch
	shl	bx,*1
	cmp	di,_DIGIT_PAIRS[bx]
	jne	differs
	inc	word ptr [_pass_low]
	jnz	pass

	cmp	byte ptr [_pass_capped],#0
	jne	still_capped
	inc	word ptr [_pass_high]
	cmp	word ptr [_pass_high],#$100
	jb	pass
	mov	word ptr [_capped_low],#0
	mov	word ptr [_capped_high],#$100
now_capped:
	mov	byte ptr [_pass_capped],#1
	xor	bx,bx
still_capped:
	mov	word ptr [_pass_low],#$FFFF
	jmp	pass

! From 59.50 on the text reads the next minute at 00 seconds (the hour
! 24 in the last half second of a day): the time made so, and compared.
! DX 0 reads as 00 seconds.
differs:
	cmp	dh,#59
	jne	passes_done
	cmp	dl,#50
	jb	passes_done
	xor	dx,dx
	inc	cl
	cmp	cl,#60
	jb	compare
	xor	cl,cl
	inc	ch
	jmp	compare

passes_done:
	mov	ax,[_pass_low]
	mov	dx,[_pass_high]
	cmp	byte ptr [_pass_capped],#0
	je	passes_counted
	mov	ax,[_capped_low]
	mov	dx,[_capped_high]
passes_counted:
	pop	di
	pop	si
	pop	bp
	ret
