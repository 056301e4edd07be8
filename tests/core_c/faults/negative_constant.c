/* A negative constant cast to an unsigned long. */
unsigned long all_bits(void) {
    return (unsigned long)-1;
}
