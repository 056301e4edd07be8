! The Single arithmetic of the PC contract (platform.h) on a PC without a
! coprocessor, whatever its processor: the soft float's, whose arguments
! and results are the same.

	.text
	export	_pc_single_add
_pc_single_add:
	jmp	near _soft_float_add

	export	_pc_single_divide
_pc_single_divide:
	jmp	near _soft_float_divide
