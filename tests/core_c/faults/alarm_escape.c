/* The alarm escape, which bcc's assembler step does not take. */
char bell(void) {
    return '\a';
}
