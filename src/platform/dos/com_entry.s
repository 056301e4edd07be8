! The start of SPEEDTST.COM: DOS loads it at offset 100h of one segment
! (CS = DS = ES = SS), and the whole program stays in it. The start-up code
! checks that DOS gave it the memory it needs, zeroes the uninitialised
! data, since DOS leaves memory as the previous program left it, sets up
! its stack (com_stack_top, for a fault's handler too) and runs the speed
! test, which never returns.
!
! Linked first, so that it lies at 100h; ld86 takes _main for the entry.
! Every instruction is the 8086's.
!
! The PSP's word at offset 2 says where the program's memory ends: DOS may
! give a .COM program less than its 64 KB segment. Short of the image, its
! uninitialised data and its stack, the program writes nothing into memory,
! not even on the stack DOS gave it beyond the calls' own words: it writes
! the failure line and the bell and ends (under DOS 1, which knows neither
! function 30h nor an exit code, silently).

	.text
STACK_SIZE = 4096
	export	STACK_SIZE
	export	_main
_main:
	cld
	mov	ax,cs
	neg	ax
	add	ax,[2]		! paragraphs from this segment to the end of the program's memory
	mov	bx,#__end+STACK_SIZE+15
	mov	cl,#4
	shr	bx,cl
	cmp	ax,bx
	jb	short_of_memory
	mov	di,#__edata
	mov	cx,#__end
	sub	cx,di
	xor	al,al
	rep
	stosb
	mov	sp,#__end+STACK_SIZE
	and	sp,#$FFFE
	mov	[_com_stack_top],sp
	call	_run_speed_test

short_of_memory:
	mov	ax,#$3000
	int	$21
	test	al,al
	jz	dos_1
	mov	si,#short_of_memory_line
next_byte:
	lodsb
	mov	dl,al
	mov	ah,#$06		! direct console output, as the version message
	int	$21
	cmp	si,#short_of_memory_line+8
	jne	next_byte
	mov	ax,#$4C00
	int	$21
dos_1:
	int	$20
short_of_memory_line:
	.ascii	"ERROR"
	.byte	13,10,7		! the bell last

	.data
	export	_com_stack_top
_com_stack_top:
	.word	0
