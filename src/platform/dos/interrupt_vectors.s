! interrupt_vectors.h: vectors through DOS functions 35h and 25h.

	.text
	export	_get_vector
_get_vector:
	mov	bx,sp
	mov	al,2[bx]
	push	4[bx]
	mov	ah,#$35
	int	$21
	mov	ax,bx
	pop	bx
	mov	[bx],ax
	mov	2[bx],es
	ret

	export	_set_vector
_set_vector:
	mov	bx,sp
	mov	al,2[bx]
	mov	bx,4[bx]
	mov	dx,[bx]
	push	ds
	mov	ds,2[bx]
	mov	ah,#$25
	int	$21
	pop	ds
	ret

	export	_own_address
_own_address:
	mov	bx,sp
	mov	ax,2[bx]
	mov	bx,4[bx]
	mov	[bx],ax
	mov	2[bx],cs
	ret
