! The text screen of the PC contract (platform.h): BIOS video services
! (interrupt 10h) and direct writes to the text buffer at B800h (B000h in
! the monochrome mode 7), the BIOS cursor word kept in step by the BIOS.
! Arguments from the stack, above the return address: the first at 2; a
! structure returned is written where the hidden first argument points,
! which goes back in AX.

	.comm	_ega_answer,1	! 0 not asked yet, 1 a CGA or MDA, 2 an EGA or better

	.text
! AX, BX, CX and DX to interrupt 10h. Some BIOSes change BP there, so it
! is kept, and SI and DI with it.
video_call:
	push	bp
	push	si
	push	di
	int	$10
	pop	di
	pop	si
	pop	bp
	ret

! ES the BIOS data area.
bios_data:
	mov	ax,#$40
	mov	es,ax
	ret

! AL 2 and ZF set on an EGA or better: it answers the request for its
! information (function 12h, BL = 10h), where a CGA or MDA BIOS leaves BL
! as it was; the BIOS data area cannot tell, since what an older adapter
! leaves there is not to be trusted. Asked once; AX to DX are lost.
ega_or_better:
	mov	al,[_ega_answer]
	test	al,al
	jnz	ega_known
	mov	ax,#$1200
	mov	bx,#$0010
	call	video_call
	mov	al,#1
	cmp	bl,#$10
	je	ega_noted
	inc	al
ega_noted:
	mov	[_ega_answer],al
ega_known:
	cmp	al,#2
	ret

! bool pc_screen_resized(void): a PC's text screen never changes under the program.
	export	_pc_screen_resized
_pc_screen_resized:
	xor	ax,ax
	ret

! VideoMode pc_video_mode(void): the columns and the page from function 0Fh;
! the rows from the BIOS data area's last row (84h) on an EGA or better,
! 25 before it.
	export	_pc_video_mode
_pc_video_mode:
	call	ega_or_better
	mov	cl,#25
	jne	rows_known
	call	bios_data
	seg	es
	mov	cl,[$84]
	inc	cl
rows_known:
	push	cx
	mov	ah,#$0F
	call	video_call	! AH the columns, BH the page
	pop	cx
	mov	ch,bh
	mov	bx,sp
	mov	bx,2[bx]
	mov	[bx],ah		! columns
	mov	1[bx],cx	! rows, page
	mov	ax,bx
	ret

! CursorPosition pc_cursor_position(void): function 03h on the active page (62h).
	export	_pc_cursor_position
_pc_cursor_position:
	call	bios_data
	seg	es
	mov	bh,[$62]
	mov	ah,#3
	call	video_call	! DH the row, DL the column
	mov	bx,sp
	mov	bx,2[bx]
	mov	[bx],dh
	mov	1[bx],dl
	mov	ax,bx
	ret

! void pc_set_cursor(u8 row, u8 column): function 02h on the active page.
	export	_pc_set_cursor
_pc_set_cursor:
	mov	bx,sp
	mov	dh,2[bx]
	mov	dl,4[bx]
	call	bios_data
	seg	es
	mov	bh,[$62]
	mov	ah,#2
	jmp	near video_call

! void pc_scroll_up(u8 lines, u8 attribute, u8 top, u8 left, u8 bottom,
! u8 right): function 06h.
	export	_pc_scroll_up
_pc_scroll_up:
	mov	bx,sp
	mov	al,2[bx]
	mov	ch,6[bx]
	mov	cl,8[bx]
	mov	dh,10[bx]
	mov	dl,12[bx]
	mov	bh,4[bx]
	mov	ah,#6
	jmp	near video_call

! void pc_write_char_repeat(char character, u8 attribute, u16 count):
! function 09h at the cursor of the active page.
	export	_pc_write_char_repeat
_pc_write_char_repeat:
	mov	bx,sp
	mov	cx,6[bx]
	mov	dl,4[bx]
	mov	dh,2[bx]
	call	bios_data
	seg	es
	mov	bh,[$62]
	mov	bl,dl
	mov	al,dh
	mov	ah,#9
	jmp	near video_call

! void pc_put_cell(u8 row, u8 column, char character, u8 attribute): two
! bytes a cell, the character and then its attribute, from the start of the
! active page (4Eh), the columns a row at 4Ah. Only the CGA shows snow when
! its buffer is written outside the retrace: there the write waits for the
! start of a horizontal retrace (status port 3DAh, bit 0) with interrupts
! held off, so that it lands inside it.
	export	_pc_put_cell
_pc_put_cell:
	push	si
	push	di
	call	ega_or_better
	mov	cl,al		! 2: no snow
	mov	si,#$B800
	call	bios_data
	seg	es
	cmp	byte ptr [$49],#7
	jne	buffer_known
	mov	si,#$B000
	mov	cl,#2
buffer_known:
	mov	bx,sp
	mov	al,6[bx]
	xor	ah,ah
	seg	es
	mul	word ptr [$4A]
	add	al,8[bx]
	adc	ah,#0
	shl	ax,*1
	seg	es
	add	ax,[$4E]
	mov	di,ax
	mov	al,10[bx]
	mov	ah,12[bx]
	mov	es,si
	cmp	cl,#2
	je	write_cell
	mov	bx,ax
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
	mov	[di],bx
	popf
	jmp	cell_written
write_cell:
	seg	es
	mov	[di],ax
cell_written:
	pop	di
	pop	si
	ret
